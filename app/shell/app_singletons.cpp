#include "app/shell/app_singletons.h"

#include "app/utl/instance_checker.h"
#include "app/utl/lazy_singleton.h"

namespace {

utl::LazySingleton<utl::InstanceChecker> g_instanceChecker("instance checker");

}  // namespace

utl::InstanceChecker& GetInstanceChecker() {
  return g_instanceChecker.Get();
}
