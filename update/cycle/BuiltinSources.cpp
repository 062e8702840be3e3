/*
 * Holds the default sources as one text: the adjacent literals join, so each entry but the last
 * ends with its own "|".
 */
#include "update/cycle/BuiltinSources.h"

const char* const builtinSources = "http://update1.drweb.com/base/|"
                                   "http://update2.drweb.com/base/|"
                                   "zip-http://download.drweb.com/bases/444/?|"
                                   "zip-http://download.drweb.com/bases/433/?|"
                                   "zip-ftp://ftp.drweb.com/pub/drweb/bases/";
