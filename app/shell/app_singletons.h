#pragma once

// The program's process-wide objects: one getter each, made on first use and
// torn down with the program in the reverse order of their creation
// (app/utl/lazy_singleton.h, app/utl/teardown_list.h).
//
//   utl::InstanceChecker& checker = GetInstanceChecker();
//
// To add one: declare its getter here, and in app_singletons.cpp give it one
// utl::LazySingleton object (its name, how it is made when `new T` is not
// enough, and its last step before it is freed when it has one) and a
// one-line getter. Nothing else registers it: the first Get puts its
// teardown on the program's list.
//
// Every getter may be called from any thread and never returns null; called
// after the program's teardown it throws std::logic_error
// (utl::kUsedAfterTeardown). The objects themselves say which thread uses
// them. The context registry (CQVContext::Instance, app/workspaces/context.h)
// follows the same pattern in its own folder.

namespace utl {
class InstanceChecker;
}

// The single-instance check: made at the very start of main, before GTK opens
// the display (the second-start hand-over); its teardown stops serving the
// instance socket and removes it.
utl::InstanceChecker& GetInstanceChecker();
