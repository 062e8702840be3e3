/*
 * Drives a KeyIndex and a std::map through the same random inserts, erases and lookups. The map is
 * keyed by the lowered name, so it models the case-blind hash and equality given to the index.
 * Return values, found values and the size are compared as the steps run, so a mismatch stops the
 * test at that step.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "update/list/KeyIndex.h"

// The flat index against a map: keys alike but for case, many removed and
// added again, so that removed slots are passed over, taken again and purged
// while the table grows.
TEST(KeyIndex, KeepsWhatAMapKeeps) {
    struct Fold {
        static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
    };
    // Must fold exactly as Equal does: keys that compare equal need equal hashes, or a lookup
    // could miss its entry.
    struct Hash {
        std::size_t operator()(std::string_view key) const {
            std::size_t hash = 0;
            for (char c : key)
                hash = hash * 31 + static_cast<unsigned char>(Fold::lower(c));
            return hash;
        }
    };
    struct Equal {
        bool operator()(std::string_view a, std::string_view b) const {
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (Fold::lower(a[i]) != Fold::lower(b[i])) return false;
            return true;
        }
    };
    std::vector<std::string> keys;
    // Gives 1200 spellings of 600 keys: 7 yields "drw7.vdb" and "DRW7.VDB".
    for (int i = 0; i < 600; ++i) {
        std::string key = "drw" + std::to_string(i) + ".vdb";
        keys.push_back(key);
        for (char& c : key)
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        keys.push_back(key);
    }
    std::mt19937 random(25);
    KeyIndex<Hash, Equal> index;
    std::map<std::string, std::size_t> expected; // by the lower-case key
    for (int step = 0; step < 40000; ++step) {
        // The second half draws from the first 40 spellings, 20 keys, so these churn while the
        // others stay put.
        const std::string& key = keys[random() % (step < 20000 ? keys.size() : 40)];
        std::string lower = key;
        for (char& c : lower)
            c = Fold::lower(c);
        const auto there = expected.find(lower);
        switch (random() % 3) {
        case 0:
            // A duplicate must return false and keep the old value: inserted at steps 10 and 30, a
            // key still finds 10.
            ASSERT_EQ(index.insert(key, static_cast<std::size_t>(step)), there == expected.end());
            if (there == expected.end()) expected[lower] = static_cast<std::size_t>(step);
            break;
        case 1:
            ASSERT_EQ(index.erase(key), there != expected.end());
            if (there != expected.end()) expected.erase(there);
            break;
        default: {
            std::size_t* value = index.find(key);
            ASSERT_EQ(value != nullptr, there != expected.end()) << key;
            if (value) {
                ASSERT_EQ(*value, there->second);
            }
        }
        }
        ASSERT_EQ(index.size(), expected.size());
    }
}
