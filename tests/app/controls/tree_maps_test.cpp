// The owner-drawn tree's record and key maps without a window: each checked
// against std::unordered_map over a long random run (live, deleted and
// reused items' handles, the root stand-ins; keys that collide and wrap
// around the table), entries that stay where they are while thousands more
// come, and the answers for keys without an entry. Then the pool that keeps
// the tree's labels and colour runs: values that stay put, compacting and
// clearing.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/controls/chunked_vector.h"
#include "app/controls/span_pool.h"
#include "app/controls/tree_item_map.h"
#include "app/controls/tree_item_store.h"
#include "app/controls/tree_key_map.h"

namespace {

struct Record {
  int value = -1;
  std::string text = "default";
};

// Every key of the model has the same entry in the map, and the map has no
// other (its size is the model's).
void ExpectSame(const TreeItemMap<Record>& map, const std::unordered_map<HTREEITEM, int>& model,
                const std::vector<HTREEITEM>& keys) {
  ASSERT_EQ(model.size(), map.size());
  for (HTREEITEM key : keys) {
    auto expected = model.find(key);
    auto found = map.find(key);
    if (expected == model.end()) {
      EXPECT_EQ(map.end(), found) << key;
      EXPECT_EQ(0u, map.count(key)) << key;
    } else {
      ASSERT_NE(map.end(), found) << key;
      EXPECT_EQ(key, found->first);
      EXPECT_EQ(expected->second, found->second.value) << key;
      EXPECT_EQ(std::to_string(expected->second), found->second.text) << key;
    }
  }
}

TEST(TreeItemMapTest, AnswersAsAHashMapOverLiveDeletedAndReusedHandles) {
  TreeItemStore items;
  TreeItemMap<Record> map;
  std::unordered_map<HTREEITEM, int> model;
  // Every handle ever seen, live or not, and the stand-ins.
  std::vector<HTREEITEM> keys = {TVI_ROOT, TVI_FIRST, TVI_LAST, nullptr};
  std::vector<HTREEITEM> live;
  std::mt19937 random(7);
  for (int step = 0; step < 20000; ++step) {
    const int op = static_cast<int>(random() % 10);
    if (op < 3 || live.empty()) {
      // A new item, often in a slot a deleted one left.
      HTREEITEM item = items.Insert(TVI_ROOT, TVI_LAST, "item");
      live.push_back(item);
      keys.push_back(item);
    } else if (op == 3) {
      const std::size_t at = random() % live.size();
      items.Delete(live[at]);
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      HTREEITEM key = keys[random() % keys.size()];
      const int value = static_cast<int>(random() % 1000);
      if (op <= 5) {
        const bool made = map.try_emplace(key, Record{value, std::to_string(value)}).second;
        EXPECT_EQ(model.emplace(key, value).second, made);
      } else if (op <= 7) {
        map[key] = Record{value, std::to_string(value)};
        model[key] = value;
      } else {
        EXPECT_EQ(model.erase(key), map.erase(key));
      }
    }
    if (step % 1000 == 0) ExpectSame(map, model, keys);
  }
  ExpectSame(map, model, keys);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.end(), map.find(keys.back()));
}

TEST(TreeItemMapTest, ADeletedItemsEntryAndItsSlotsNewItemsAreTwo) {
  TreeItemStore items;
  TreeItemMap<Record> map;
  HTREEITEM gone = items.Insert(TVI_ROOT, TVI_LAST, "gone");
  map[gone].value = 1;
  ASSERT_TRUE(items.Delete(gone));
  HTREEITEM fresh = items.Insert(TVI_ROOT, TVI_LAST, "fresh");
  ASSERT_EQ(TreeItemStore::SlotNumberOf(gone), TreeItemStore::SlotNumberOf(fresh));
  ASSERT_NE(gone, fresh);

  EXPECT_EQ(map.end(), map.find(fresh));
  map[fresh].value = 2;
  EXPECT_EQ(1, map.at(gone).value);
  EXPECT_EQ(2, map.at(fresh).value);
  EXPECT_EQ(1u, map.erase(gone));
  EXPECT_EQ(2, map.at(fresh).value);
  EXPECT_EQ(0u, map.erase(gone));
  EXPECT_EQ(1u, map.size());
}

TEST(TreeItemMapTest, EntriesStayWhereTheyAreWhileMoreCome) {
  TreeItemStore items;
  TreeItemMap<Record> map;
  HTREEITEM first = items.Insert(TVI_ROOT, TVI_LAST, "first");
  Record& kept = map[first];
  kept.text = "kept";
  const Record* address = &kept;
  for (int i = 0; i < 10000; ++i) map[items.Insert(TVI_ROOT, TVI_LAST, "more")].value = i;
  EXPECT_EQ(address, &map.at(first));
  EXPECT_EQ("kept", kept.text);
  EXPECT_EQ(10001u, map.size());
}

TEST(TreeItemMapTest, KeysWithoutEntry) {
  TreeItemStore items;
  TreeItemMap<Record> map;
  HTREEITEM item = items.Insert(TVI_ROOT, TVI_LAST, "item");
  EXPECT_THROW(map.at(item), std::out_of_range);
  EXPECT_EQ(0u, map.erase(item));
  // operator[] makes the entry from the defaults.
  EXPECT_EQ("default", map[item].text);
  EXPECT_EQ(1u, map.count(item));
  // try_emplace leaves an existing entry as it was.
  map[item].value = 5;
  EXPECT_FALSE(map.try_emplace(item, Record{9, "nine"}).second);
  EXPECT_EQ(5, map.at(item).value);
}

TEST(TreeKeyMapTest, AnswersAsAHashMapOverALongRun) {
  TreeKeyMap map;
  std::unordered_map<std::intptr_t, HTREEITEM> model;
  std::mt19937 random(11);
  // Addresses as the owners' keys are: aligned, close together, and a few
  // odd values (0, negative).
  std::vector<std::intptr_t> keys = {0, -1, -0x10000, 1};
  for (int i = 0; i < 3000; ++i) keys.push_back(0x7f0000001000 + 48 * i);
  auto handle = [](std::uint32_t n) {
    return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(n) + 1);
  };
  for (int step = 0; step < 60000; ++step) {
    const std::intptr_t key = keys[random() % keys.size()];
    const std::uint32_t value = random() % 1000;
    switch (random() % 4) {
      case 0: {
        auto made = map.try_emplace(key, handle(value));
        auto expected = model.emplace(key, handle(value));
        EXPECT_EQ(expected.second, made.second);
        EXPECT_EQ(expected.first->second, made.first->second);
        break;
      }
      case 1:
        map[key] = handle(value);
        model[key] = handle(value);
        break;
      default:
        // Erasing as often as inserting keeps the table churning.
        EXPECT_EQ(model.erase(key), map.erase(key));
        break;
    }
    if (step % 2000 == 0 || step > 59900) {
      ASSERT_EQ(model.size(), map.size());
      for (std::intptr_t k : keys) {
        auto expected = model.find(k);
        auto found = map.find(k);
        if (expected == model.end()) {
          EXPECT_EQ(map.end(), found) << k;
        } else {
          ASSERT_NE(map.end(), found) << k;
          EXPECT_EQ(expected->second, found->second) << k;
        }
      }
    }
  }
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(0u, map.count(keys[5]));
}

TEST(TreeKeyMapTest, KeysWithoutEntryAndEntriesKept) {
  TreeKeyMap map;
  EXPECT_EQ(map.end(), map.find(42));
  EXPECT_THROW(map.at(42), std::out_of_range);
  EXPECT_EQ(0u, map.erase(42));
  EXPECT_EQ(nullptr, map[42]);  // made, null
  EXPECT_EQ(1u, map.count(42));
  map.reserve(10000);
  HTREEITEM item = reinterpret_cast<HTREEITEM>(std::uintptr_t{0x100000001});
  EXPECT_TRUE(map.try_emplace(7, item).second);
  EXPECT_FALSE(map.try_emplace(7, nullptr).second);
  EXPECT_EQ(item, map.at(7));
  // Many more keys after reserve, and erased ones gone for good.
  for (std::intptr_t k = 100; k < 20100; ++k) map.try_emplace(k * 16, item);
  for (std::intptr_t k = 100; k < 20100; k += 2) map.erase(k * 16);
  EXPECT_EQ(item, map.at(7));
  EXPECT_EQ(2u + 10000u, map.size());
  EXPECT_EQ(0u, map.count(100 * 16));
  EXPECT_EQ(1u, map.count(101 * 16));
}

TEST(ChunkedVectorTest, ElementsStayWhereTheyAreAndStartDefault) {
  ChunkedVector<std::string, 2> strings;
  EXPECT_TRUE(strings.empty());
  std::string& first = strings.emplace_back();
  first = "first";
  std::vector<const std::string*> addresses = {&first};
  for (int i = 1; i < 50; ++i) {
    std::string& next = strings.emplace_back();
    EXPECT_TRUE(next.empty()) << i;
    next = std::to_string(i);
    addresses.push_back(&next);
  }
  ASSERT_EQ(50u, strings.size());
  EXPECT_EQ("first", strings[0]);
  for (std::size_t i = 1; i < strings.size(); ++i) {
    EXPECT_EQ(addresses[i], &strings[i]);
    EXPECT_EQ(std::to_string(i), strings[i]);
  }
}

}  // namespace

TEST(TreeKeyMapTest, AClearedMapTakesKeysAgain) {
  TreeKeyMap map;
  HTREEITEM item = reinterpret_cast<HTREEITEM>(std::uintptr_t{0x100000001});
  for (std::intptr_t k = 1; k <= 5000; ++k) map.try_emplace(k * 64, item);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.end(), map.find(64));
  // The kept table holds nothing of before: every key is new again.
  for (std::intptr_t k = 1; k <= 5000; k += 3) EXPECT_TRUE(map.try_emplace(k * 64, nullptr).second) << k;
  EXPECT_EQ(1667u, map.size());
  EXPECT_EQ(nullptr, map.at(64));
  EXPECT_EQ(0u, map.count(2 * 64));
}

// The values a span names, as a string (for char pools).
std::string Read(const SpanPool<char>& pool, SpanPool<char>::Span span) {
  const char* data = pool.Data(span);
  return data == nullptr ? std::string() : std::string(data, pool.Size(span));
}

TEST(SpanPoolTest, SpansKeepTheirValuesWhereTheyAreWhileMoreCome) {
  SpanPool<char> pool;
  EXPECT_EQ(nullptr, pool.Data(pool.Add("", 0)));
  std::vector<std::pair<SpanPool<char>::Span, std::string>> added;
  std::vector<const char*> places;
  // Enough to fill several blocks, of lengths that leave blocks' tails
  // unused, and some longer than a block.
  std::mt19937 random(5);
  for (int i = 0; i < 3000; ++i) {
    const std::size_t length = i % 500 == 7 ? 70000 + random() % 1000 : 1 + random() % 300;
    std::string text(length, static_cast<char>('a' + i % 26));
    text[0] = static_cast<char>('0' + i % 10);
    const SpanPool<char>::Span span = pool.Add(text.data(), text.size());
    ASSERT_EQ(text.size(), pool.Size(span)) << i;
    added.emplace_back(span, text);
    places.push_back(pool.Data(span));
  }
  for (std::size_t i = 0; i < added.size(); ++i) {
    EXPECT_EQ(added[i].second, Read(pool, added[i].first)) << i;
    EXPECT_EQ(places[i], pool.Data(added[i].first)) << i;  // never moved
    EXPECT_TRUE(pool.Holds(places[i] + added[i].second.size() - 1)) << i;
  }
  const std::string outside = "outside";
  EXPECT_FALSE(pool.Holds(outside.data()));
  // A span the pool never gave (past its blocks or their ends) reads empty.
  EXPECT_EQ(nullptr, pool.Data({0xFFFF0000u, 1}));
  EXPECT_EQ(0u, pool.Size({0, 0x7FFFFFFFu}));
}

TEST(SpanPoolTest, CompactingKeepsTheLiveSpansAndClearingForgetsAll) {
  SpanPool<char> pool;
  std::vector<SpanPool<char>::Span> spans;
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) {
    texts.push_back("text " + std::to_string(i) + std::string(i % 40, '.'));
    spans.push_back(pool.Add(texts.back().data(), texts.back().size()));
  }
  EXPECT_FALSE(pool.WantsCompacting());
  // Release all but every tenth: the waste is over half, and compacting
  // moves the rest together with their values.
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (i % 10 != 0) pool.Release(spans[i]);
  }
  EXPECT_TRUE(pool.WantsCompacting());
  const std::size_t before = pool.size();
  pool.Compact([&](auto keep) {
    for (std::size_t i = 0; i < spans.size(); i += 10) keep(spans[i]);
  });
  EXPECT_EQ(0u, pool.wasted());
  EXPECT_LT(pool.size(), before / 5);
  for (std::size_t i = 0; i < spans.size(); i += 10) EXPECT_EQ(texts[i], Read(pool, spans[i])) << i;
  // After Clear every old span reads empty or as newer values, never
  // outside the pool; the room serves new spans.
  pool.Clear();
  EXPECT_EQ(0u, pool.size());
  EXPECT_EQ("", Read(pool, spans[10]));
  const SpanPool<char>::Span fresh = pool.Add("fresh", 5);
  EXPECT_EQ("fresh", Read(pool, fresh));
  EXPECT_EQ("", Read(pool, spans[0]));  // "text 0" was longer than what the block holds now
}
