#pragma once

// Export macro of libqvinputhook.so.
#define QV_INPUTHOOK_API __attribute__((visibility("default")))
