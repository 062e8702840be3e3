/*
 * Turns an enumerator into its string number and loads that text.
 */
#include "update/methods/InstallTexts.h"

#include "core/texts/Texts.h"

std::string installText(InstallText text) {
    return loadedText(static_cast<int>(text));
}
