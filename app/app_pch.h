// Headers precompiled once for the program's targets (target qv_app_pch);
// targets reuse it with REUSE_PCH qv_app_pch. Only what many sources use.
#include <wx/thread.h>
#include <wx/wx.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
