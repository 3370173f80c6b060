// Scenes nested far deeper than any real one load within the documented depth limit, with the
// place where the limit was passed in the log, instead of exhausting the stack or the memory.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_loader.h"
#include "engine/core/time.h"

using namespace engine;

namespace {

// Opens `levels` objects and then closes them with the same number of "]}", so the text is built
// without recursion. Two levels give {"name": "N", "children": [{"name": "N", "children": []}]}
// after the survivor. The comma after the survivor is written unconditionally, so levels must be
// at least 1 for valid JSON.
std::string nestedChildren(int levels) {
    std::string text = R"({"objects": [{"name": "Survivor"}, )";
    for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
    for (int i = 0; i < levels; ++i) text += "]}";
    return text + "]}";
}

// One chain of "parent" links, listed from the root down or from the leaf up.
std::string parentChain(int length, bool rootFirst) {
    std::string text = R"({"objects": [{"name": "Survivor"})";
    for (int n = 0; n < length; ++n) {
        // With length 3 and rootFirst false the ids come out as 2, 1, 0, so each parent link names
        // an object that appears later in the file. Id 0 gets no parent and is the root in both
        // orders.
        const int i = rootFirst ? n : length - 1 - n;
        text += R"(, {"name": "N", "id": )" + std::to_string(i);
        if (i > 0) text += R"(, "parent": )" + std::to_string(i - 1);
        text += "}";
    }
    return text + "]}";
}

struct DeepCase {
    const char* what;
    std::string document;
    std::size_t objects;   // "N" objects expected after loading
    const char* reported;  // part of the error, with its place; null: no error at all
};

class NestingLimit : public ::testing::Test {
protected:
    void SetUp() override {
        Time::reset();
        dir_ = std::filesystem::temp_directory_path() / ("nesting_limit_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& text) {
        const auto path = dir_ / "deep.json";
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller loads it. Each case overwrites the previous one.
        std::ofstream(path) << text;
        return path.string();
    }

    std::filesystem::path dir_;
};

TEST_F(NestingLimit, DeepFilesLoadWithinTheLimitAndSayWhereItWasPassed) {
    // The chain starts at index 1 because the survivor is index 0. With a limit of 64, 63
    // "/children/0" steps lead to the deepest object still allowed, and it is that object's
    // children that get reported. The cases keep a pointer into this string, so it has to outlive
    // them.
    const std::string limitPlace = [] {
        std::string where = "/objects/1";
        for (int i = 1; i < kMaxObjectDepth; ++i) where += "/children/0";
        return where + "/children: objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels";
    }();
    // Too deep "children" are dropped, so only as many objects as the limit remain. Too deep
    // "parent" links lose the link but keep the object, so all 100,000 are still expected.
    const DeepCase cases[] = {
        {"children exactly at the limit", nestedChildren(kMaxObjectDepth), std::size_t(kMaxObjectDepth), nullptr},
        {"10,000 nested children", nestedChildren(10000), std::size_t(kMaxObjectDepth), limitPlace.c_str()},
        {"100,000 parent links, root first", parentChain(100000, true), 100000,
         "/parent: objects nest deeper than 64 levels"},
        {"100,000 parent links, leaf first", parentChain(100000, false), 100000,
         "/parent: objects nest deeper than 64 levels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Runtime runtime;
        const std::string file = write(c.document);
        LogCapture log;
        ASSERT_TRUE(runtime.loadSceneNow(file));
        if (c.reported) {
            EXPECT_TRUE(log.contains(LogLevel::Error, c.reported)) << (log.entries().empty() ? "" : log.entries().front().text);
            EXPECT_TRUE(log.contains(LogLevel::Error, file)) << "the message names the file";
        } else {
            EXPECT_EQ(log.count(LogLevel::Error), 0u);
        }
        std::size_t count = 0;
        int deepest = 0;
        bool survivor = false;
        for (const auto& o : runtime.scene().objects()) {
            if (!o->isAlive()) continue;
            survivor = survivor || o->name() == "Survivor";
            if (o->name() != "N") continue;
            ++count;
            // An object without a parent counts as depth 1, the same way the limit counts levels.
            int depth = 1;
            for (const SceneObject* p = o->parent(); p; p = p->parent()) ++depth;
            deepest = std::max(deepest, depth);
            EXPECT_TRUE(o->activeInHierarchy());
        }
        EXPECT_TRUE(survivor);
        EXPECT_EQ(count, c.objects);
        // Equality also catches a chain that is cut too early, not just one that grows too deep.
        EXPECT_EQ(deepest, kMaxObjectDepth);
    }
}

}  // namespace
