// libcurl, opened at its first use rather than with RyCommon.
//
// libcurl brings some thirty libraries with it (TLS, Kerberos, LDAP, SSH,
// IDN, RTMP, ...); a program loads and relocates all of them at its start
// when it links RyCommon, although most starts make no HTTP request through
// the SDK before their first window. RyCommon therefore does not link
// libcurl: the entry points it calls are defined here, with curl.h's own
// declarations, and forward to the library, which the first of them opens.
// They are hidden like everything else in RyCommon, so that they never stand
// in for libcurl in another library of the process. RyCommon is linked with
// -z defs: an entry point called elsewhere in RyCommon but missing here
// fails the link.
//
// When libcurl cannot be opened, every call fails as libcurl's own does when
// it cannot do its work: no handle (nullptr) or CURLE_FAILED_INIT; calls
// that free do nothing.

// The entry points are defined below under their own names: curl.h's
// type-checking macros of the same names would stand in the way.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>

// The variadic entry points keep curl.h's declarations, whose last named
// parameter is an enumeration; libcurl's own definitions read their
// arguments after it in the same way.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

namespace {

const char kLibraryName[] = "libcurl.so.4";

struct CurlEntries
{
    bool loaded = false;
    decltype(&::curl_global_init) globalInit = nullptr;
    decltype(&::curl_global_cleanup) globalCleanup = nullptr;
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_reset) easyReset = nullptr;
    decltype(&::curl_easy_perform) easyPerform = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_easy_strerror) easyStrerror = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
};

template <typename F>
bool resolve(void *library, const char *name, F *entry)
{
    *entry = reinterpret_cast<F>(dlsym(library, name));
    return *entry != nullptr;
}

CurlEntries load()
{
    CurlEntries e;
    // Kept open until the process ends, as a linked library would be.
    void *library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "RyCommon: %s could not be opened: %s\n", kLibraryName, dlerror());
        return e;
    }
    e.loaded = resolve(library, "curl_global_init", &e.globalInit)
               && resolve(library, "curl_global_cleanup", &e.globalCleanup)
               && resolve(library, "curl_easy_init", &e.easyInit)
               && resolve(library, "curl_easy_cleanup", &e.easyCleanup)
               && resolve(library, "curl_easy_reset", &e.easyReset)
               && resolve(library, "curl_easy_perform", &e.easyPerform)
               && resolve(library, "curl_easy_setopt", &e.easySetopt)
               && resolve(library, "curl_easy_getinfo", &e.easyGetinfo)
               && resolve(library, "curl_easy_strerror", &e.easyStrerror)
               && resolve(library, "curl_slist_append", &e.slistAppend)
               && resolve(library, "curl_slist_free_all", &e.slistFreeAll);
    if (!e.loaded)
        std::fprintf(stderr, "RyCommon: %s lacks an entry point: %s\n", kLibraryName, dlerror());
    return e;
}

const CurlEntries &curl()
{
    static const CurlEntries entries = load();
    return entries;
}

// The option numbers of curl_easy_setopt say the type of its one argument
// (curl.h's CURLOPTTYPE_ bases); it is read as that type and passed on as
// that type.
template <typename Handle, typename Option, typename Result>
Result forwardOption(Result (*setopt)(Handle *, Option, ...), Handle *handle, Option option, va_list args)
{
    const int number = int(option);
    if (number < CURLOPTTYPE_OBJECTPOINT)
        return setopt(handle, option, va_arg(args, long));
    if (number < CURLOPTTYPE_FUNCTIONPOINT)
        return setopt(handle, option, va_arg(args, void *));
    if (number < CURLOPTTYPE_OFF_T)
        return setopt(handle, option, va_arg(args, void (*)()));
    if (number < CURLOPTTYPE_BLOB)
        return setopt(handle, option, va_arg(args, curl_off_t));
    return setopt(handle, option, va_arg(args, void *));
}

} // namespace

extern "C" {

CURLcode curl_global_init(long flags)
{
    return curl().loaded ? curl().globalInit(flags) : CURLE_FAILED_INIT;
}

void curl_global_cleanup(void)
{
    if (curl().loaded)
        curl().globalCleanup();
}

CURL *curl_easy_init(void)
{
    return curl().loaded ? curl().easyInit() : nullptr;
}

void curl_easy_cleanup(CURL *handle)
{
    if (curl().loaded)
        curl().easyCleanup(handle);
}

void curl_easy_reset(CURL *handle)
{
    if (curl().loaded)
        curl().easyReset(handle);
}

CURLcode curl_easy_perform(CURL *handle)
{
    return curl().loaded ? curl().easyPerform(handle) : CURLE_FAILED_INIT;
}

CURLcode curl_easy_setopt(CURL *handle, CURLoption option, ...)
{
    if (!curl().loaded)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    const CURLcode result = forwardOption(curl().easySetopt, handle, option, args);
    va_end(args);
    return result;
}

CURLcode curl_easy_getinfo(CURL *handle, CURLINFO info, ...)
{
    if (!curl().loaded)
        return CURLE_FAILED_INIT;
    // Every query writes through the one pointer it is given.
    va_list args;
    va_start(args, info);
    void *out = va_arg(args, void *);
    va_end(args);
    return curl().easyGetinfo(handle, info, out);
}

const char *curl_easy_strerror(CURLcode code)
{
    return curl().loaded ? curl().easyStrerror(code) : "libcurl could not be loaded";
}

struct curl_slist *curl_slist_append(struct curl_slist *list, const char *text)
{
    return curl().loaded ? curl().slistAppend(list, text) : nullptr;
}

void curl_slist_free_all(struct curl_slist *list)
{
    if (curl().loaded)
        curl().slistFreeAll(list);
}

} // extern "C"
