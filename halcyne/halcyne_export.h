#pragma once

// Export macro of the document engine, whose objects live in libqvengine.so.
#define HALCYNE_API __attribute__((visibility("default")))
