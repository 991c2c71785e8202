#pragma once

// Export macro of libqvcharset.so. Every other name of the library stays
// hidden. Types that are thrown, caught or cast across the library boundary
// carry it too, so every module sees one copy of their type information.
#define QVCHARSET_API __attribute__((visibility("default")))
