#pragma once

#include "core/Str.h"

// The message table: string 1107, 18 texts each ended by "|", that the log and
// the progress window glue to names and numbers. A language file can replace
// it like any other string.

// Indices into the message table.
namespace message {
enum : int {
    records,        // "записей "
    fetchFailed,    // "ошибка загрузки"
    deliveryFailed, // "ошибка загрузки на "
    crcError,       // "ошибка CRC"
    connectFailed,  // "ошибка соединения c "
    delivered,      // "загружен на "
    noInternet,     // "Интернет недоступен"
    notFound,       // "не найден"
    server,         // "сервер: "
    updateFailed,   // "обновление завершено неудачно"
    stoppedByUser,  // "прервано пользователем"
    noDestination,  // "не определён каталог назначения"
    newBases,       // "обнаружена новая версия баз DrWeb : "
    fetching,       // "Загрузка "
    connecting,     // "Соединение с "
    sending,        // "Отсылка "
    searching,      // "Поиск обновлений на сервере..."
    noUnzipLibrary, // "не найден файл Zolknzip.dll"
    count
};
} // namespace message

// The string number of the message table.
constexpr int messageTableString = 1107;

// One loaded and cut copy of the table. The fragments point into the table's
// own text, so a table is not copied; each thread loads its own.
struct MessageTable {
    // The table text is cut at 1023 characters.
    char text[1024];
    const char* fragments[message::count];

    MessageTable() : text{}, fragments{} {}
    MessageTable(const MessageTable&) = delete;
    MessageTable& operator=(const MessageTable&) = delete;

    // Fragment `index`; "" for an index outside the table.
    const char* operator[](int index) const;
};

// Loads string 1107 (the language file's or the built-in one) and cuts it at
// each "|": fragment i runs up to the (i+1)-th "|"; when the "|" marks run
// out, the fragment runs to the end of the text and every later one is "".
void loadMessageTable(MessageTable& table);

// Fragment `index` of the current message table, as an owned copy. Loads the
// table afresh, so it always follows the active language.
Str messageText(int index);
