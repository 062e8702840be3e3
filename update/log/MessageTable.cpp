/*
 * Splits one loaded string into fragments in place, so a fragment is valid only while its table
 * lives; messageText therefore returns a copy from its local table.
 */
#include "update/log/MessageTable.h"

#include <cstring>

#include "core/texts/Texts.h"

const char* MessageTable::operator[](int index) const {
    // The constructor leaves the fragments null, so a table not yet loaded also gives "".
    if (index < 0 || index >= message::count || !fragments[index]) return "";
    return fragments[index];
}

void loadMessageTable(MessageTable& table) {
    loadText(messageTableString, table.text, static_cast<int>(sizeof table.text));
    char* position = table.text;
    for (int i = 0; i < message::count; ++i) {
        table.fragments[i] = position;
        // Without a further "|" the position stays on the terminator, which
        // makes every later fragment "".
        char* bar = std::strchr(position, '|');
        if (bar) {
            *bar = 0;
            position = bar + 1;
        } else {
            position += std::strlen(position);
        }
    }
}

Str messageText(int index) {
    MessageTable table;
    loadMessageTable(table);
    return fromText(table[index], true);
}
