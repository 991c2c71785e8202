#pragma once

// The virtual-key numbers keys travel as: the engines report their keys
// with them (the input hook maps GDK key values to them in one table), and
// the program maps its own keys to them before it asks its shortcut, scroll
// and tab-switching rules, so that one rule serves both roads.
//
//   if (virtualKey == kVkF5) ...;   // a key from a wx event or an engine

constexpr int kVkTab = 0x09;
constexpr int kVkMenu = 0x12;  // the Alt key
constexpr int kVkPageUp = 0x21;
constexpr int kVkPageDown = 0x22;
constexpr int kVkEnd = 0x23;
constexpr int kVkHome = 0x24;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;
constexpr int kVkF1 = 0x70;
constexpr int kVkF4 = 0x73;
constexpr int kVkF5 = 0x74;
constexpr int kVkF6 = 0x75;
constexpr int kVkF9 = 0x78;
constexpr int kVkF10 = 0x79;
constexpr int kVkF11 = 0x7A;
constexpr int kVkF12 = 0x7B;
