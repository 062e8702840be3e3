/*
 * Relabels a menu's items in place; one number is both the key into the language texts and the
 * item's command, so the two numberings must agree.
 */
#include "shell/MenuText.h"

#include "core/texts/Texts.h"

void translateMenu(HMENU menu, const int* numbers, int count) {
    for (int i = 0; i < count; ++i) {
        Str text;
        if (!lookupLanguageText(numbers[i], text)) continue;
        MENUITEMINFOA item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_TYPE;
        item.fType = MFT_STRING;
        item.dwTypeData = const_cast<char*>(text.text());
        SetMenuItemInfoA(menu, static_cast<UINT>(numbers[i]), FALSE, &item);
    }
}
