/*
 * Keeps the process's one host pointer, borrowed, null until one is set.
 */
#include "app/editor/editor_host.h"

namespace {

CQVEditorHost* g_host = nullptr;

}  // namespace

CQVEditorHost* GetEditorHost() {
  return g_host;
}

void SetEditorHost(CQVEditorHost* host) {
  g_host = host;
}
