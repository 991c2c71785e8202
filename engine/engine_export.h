#pragma once

// Export macro of libqvengine.so.
#define QVENGINE_API __attribute__((visibility("default")))
