#pragma once

// Numbers of the private messages that the views of a workspace receive
// (sent or posted with app/utl/private_message.h, addressed to the view's
// window). Numbers are fixed per window class; other classes reuse them.

// wParam 0, lParam 0. Sent to every view by CQVViewList::SendApplyZoom: the
// view applies its workspace's zoom before the send returns.
constexpr unsigned int WM_QV_APPLYZOOM = 0x500;
// wParam 0, lParam 0. Posted by CQVBrowserViewList::PostLoadUrl: the browser
// view loads its workspace's address.
constexpr unsigned int WM_QV_LOADURL = 0x510;
// wParam 0, lParam the address (a record given with utl::CopyOf). The browser
// view loads that address.
constexpr unsigned int WM_QV_LOADURLSTRING = 0x520;
// wParam 0, lParam the reload flag below. Posted by CQVViewList::PostReload.
constexpr unsigned int WM_QV_RELOAD = 0x530;

// The flag of a reload, as RefreshCurrentWorkspace, CQVViewList::PostReload,
// WM_QV_RELOAD and Browser::Reload carry it: 1 (true) is the normal reload,
// which may use the cache; 0 (false) reloads without the cache. It is no
// "bypass cache" flag: a true value keeps the cache.
constexpr int kReloadUsingCache = 1;
constexpr int kReloadBypassingCache = 0;
// wParam 0, lParam 0. Posted by CQVBrowserViewList::PostStop.
constexpr unsigned int WM_QV_STOP = 0x540;
// wParam 0, lParam 0. Posted by a browser view to itself when it is attached.
constexpr unsigned int WM_QV_CREATEBROWSER = 0x550;
// wParam 0, lParam 0 left, 1 right, 2 up, 3 down: moves the base offset.
constexpr unsigned int WM_QV_NUDGE = 0x610;
// wParam 0, lParam the page-source job record.
constexpr unsigned int WM_QV_SOURCECODEREADY = 0x620;
// wParam 0, lParam 0. Posted by a view to itself after a size change.
constexpr unsigned int WM_QV_AFTERSIZE = 0x920;
