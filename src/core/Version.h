// Product identity shown in the banner and in failure reports.
#pragma once

#define TARVEX_VERSION_TEXT "2.2"
#define TARVEX_MAKER "Halbrecht GmbH"
// Where users send internal-error and crash reports.
#define TARVEX_SUPPORT_CONTACT "support@tarvex.invalid"

#if defined(__APPLE__)
#define TARVEX_PLATFORM "macOS"
#elif defined(__linux__)
#define TARVEX_PLATFORM "Linux"
#elif defined(_WIN32)
#define TARVEX_PLATFORM "Windows"
#else
#define TARVEX_PLATFORM "Unix"
#endif
