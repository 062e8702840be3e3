#pragma once
#include <string>

#include "update/cycle/CycleEvents.h"

// The text the progress window shows for a message: the prefix of its kind
// from the message table ("Загрузка ", "Соединение с ", "Отсылка ", "Поиск
// обновлений на сервере...") and the message's text; when `showPath` is
// exactly "1", a second line after CR LF: the message's place (the source in
// use, the destination being served, the archive method's server folder),
// none when it has no place. Empty when there is nothing to show.
std::string progressText(const ProgressMessage& message, const char* showPath);
