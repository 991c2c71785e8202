/*
 * Finds or makes the record behind a tab key and a mode through two ordered maps, tab key to tab
 * record and, inside each tab record, mode to workspace record. GetTab and GetData insert what
 * they miss, while HasTab and HasData only count. The current-workspace calls and the two free
 * functions end in the same GetTab, GetData pair, so both routes reach one record when tab and
 * mode agree.
 */
#include "app/workspaces/context.h"

#include "app/utl/lazy_singleton.h"

struct CQVContext::State {
  std::int32_t currentTab = 0;
  std::map<std::int32_t, std::shared_ptr<Impl>> tabs;
};

namespace {

// Made on first use; its teardown joins the program's teardown list then.
// Destroying it drops every tab record (state_ goes with it).
utl::LazySingleton<CQVContext> g_context("context registry");

}  // namespace

CQVContext::Impl::Data* CQVContext::Impl::GetData(std::int32_t mode) {
  auto found = workspaces_.find(mode);
  if (found != workspaces_.end()) return found->second.get();
  // Made before it is inserted: a failed allocation leaves the map unchanged.
  auto record = std::make_shared<Data>();
  return workspaces_.emplace(mode, std::move(record)).first->second.get();
}

bool CQVContext::Impl::HasData(std::int32_t mode) const {
  return workspaces_.count(mode) != 0;
}

CQVContext::CQVContext() : state_(std::make_unique<State>()) {}

CQVContext::~CQVContext() = default;

CQVContext& CQVContext::Instance() {
  return g_context.Get();
}

void CQVContext::Teardown() {
  g_context.TearDown();
}

std::int32_t CQVContext::GetCurrentTabKey() const {
  return state_->currentTab;
}

void CQVContext::SetCurrentTabKey(std::int32_t tabKey) {
  state_->currentTab = tabKey;
}

std::shared_ptr<CQVContext::Impl>& CQVContext::GetTab(std::int32_t tabKey) {
  auto found = state_->tabs.find(tabKey);
  // Map nodes do not move, so this reference survives the insertion of other tabs.
  if (found != state_->tabs.end()) return found->second;
  auto record = std::make_shared<Impl>();
  return state_->tabs.emplace(tabKey, std::move(record)).first->second;
}

std::shared_ptr<CQVContext::Impl>& CQVContext::GetCurrentTab() {
  return GetTab(state_->currentTab);
}

bool CQVContext::HasTab(std::int32_t tabKey) const {
  return state_->tabs.count(tabKey) != 0;
}

std::size_t CQVContext::GetTabCount() const {
  return state_->tabs.size();
}

void CQVContext::EraseTab(std::int32_t tabKey) {
  // Drops the map's share only; a shared_ptr copied out of the slot would keep the record alive.
  state_->tabs.erase(tabKey);
}

CQVViewLists* CQVContext::GetCurrentViewLists() {
  return &GetCurrentData()->lists;
}

CQVContext::Impl::Data* CQVContext::GetCurrentData() {
  std::shared_ptr<Impl>& tab = GetCurrentTab();
  // A fresh tab has mode -1, so this makes a record under -1 rather than returning null.
  return tab->GetData(tab->mode);
}

CQVContext::Impl::Data* GetContextData(const CQVWorkspaceKey& key) {
  return CQVContext::Instance().GetTab(key.tab)->GetData(key.mode);
}

CQVViewLists* GetViewLists(const CQVWorkspaceKey& key) {
  return &GetContextData(key)->lists;
}
