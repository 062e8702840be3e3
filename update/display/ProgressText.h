#pragma once
#include <string>

#include "update/cycle/CycleEvents.h"

// The text the progress window shows for a message: the prefix of its kind
// from the message table ("Загрузка ", "Соединение с ", "Отсылка ", "Поиск
// обновлений на сервере...") and the message's text; when `showPath` is
// exactly "1", a second line after CR LF: the source for a download, the
// destination for a sending, the message's extra text for a download in the
// archive method, none for the other kinds. Empty when there is nothing to show.
std::string progressText(const ProgressMessage& message, const char* showPath, const char* source,
                         const char* destination);
