/*
 * Gives each default-constructed handle its own Impl; only copies share one.
 */
#include "app/workspaces/context_data.h"

CQVContextData::CQVContextData() : impl_(std::make_shared<Impl>()) {}
