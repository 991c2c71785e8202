#pragma once

// Export macro of the runtime library. The runtime is compiled into
// libqvengine.so (which exports it to the program) and into plugrun; every
// other name stays hidden. Types that are thrown, caught or cast across a
// shared-library boundary must carry it too, or each module would see its own
// copy of their type information.
#define QV_TOOLS_API __attribute__((visibility("default")))
