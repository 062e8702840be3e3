#include "platform/posix/OpenSsl.h"

#include <openssl/opensslv.h>

#include <dlfcn.h>

namespace platform::openssl {

namespace {

#define ZOLK_TEXT(x) #x
#define ZOLK_NUMBER_TEXT(x) ZOLK_TEXT(x)

// The libraries by the names the dynamic linker would have looked for: those
// of the OpenSSL whose headers the program was built with.
#if defined(OPENSSL_SHLIB_VERSION)
constexpr const char* cryptoName = "libcrypto.so." ZOLK_NUMBER_TEXT(OPENSSL_SHLIB_VERSION);
constexpr const char* sslName = "libssl.so." ZOLK_NUMBER_TEXT(OPENSSL_SHLIB_VERSION);
#else
constexpr const char* cryptoName = "libcrypto.so." SHLIB_VERSION_NUMBER;
constexpr const char* sslName = "libssl.so." SHLIB_VERSION_NUMBER;
#endif

// Fill `table` from `library`; false when a function is missing.
#define ZOLK_BIND(name)                                                                            \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(library, #name));                    \
    if (!table.name) return false;

bool bind(void* library, Crypto& table) {
    ZOLK_CRYPTO_FUNCTIONS(ZOLK_BIND)
    return true;
}

bool bind(void* library, Ssl& table) {
    if (!bind(library, static_cast<Crypto&>(table))) return false;
    ZOLK_SSL_FUNCTIONS(ZOLK_BIND)
    return true;
}

#undef ZOLK_BIND

// The library's table, or null. libssl brings its libcrypto along, whose
// functions are found through it.
template <typename Table> const Table* load(const char* name) {
    static Table table;
    static const bool loaded = [name] {
        void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        return library && bind(library, table);
    }();
    return loaded ? &table : nullptr;
}

} // namespace

const Crypto* crypto() {
    return load<Crypto>(cryptoName);
}

const Ssl* ssl() {
    return load<Ssl>(sslName);
}

} // namespace platform::openssl
