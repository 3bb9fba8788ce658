// How on-screen text breaks into lines and in what order elements are drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/ui_draw.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

std::vector<std::string> lines(const WrappedText& t) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < t.lines.size(); ++i) out.emplace_back(t.line(i));
    return out;
}

TEST(WrapText, BreaksBetweenWordsAndKeepsNewlines) {
    // One unit per character: a width of 10 holds ten characters.
    auto measure = [](std::string_view s) { return static_cast<float>(s.size()); };
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", 10, {""}},
        {"short", 10, {"short"}},
        {"fits exact", 10, {"fits exact"}},
        {"one two three four", 10, {"one two", "three four"}},
        {"a  lot   of\tspace ", 20, {"a lot of space"}},
        {"unbreakableword here", 5, {"unbreakableword", "here"}},
        {"first\nsecond line", 20, {"first", "second line"}},
        {"gap\n\nafter", 20, {"gap", "", "after"}},
        {"ends with newline\n", 40, {"ends with newline"}},
        {"\n", 10, {""}},
    };
    WrappedText t;  // one, reused as the UI reuses it every frame
    for (const Case& c : cases) {
        wrapText(c.text, c.width, measure, t);
        EXPECT_EQ(lines(t), c.expected) << '"' << c.text << '"';
    }
}

// Siblings draw in the order the scene lists them: a caption written after its plate lies on it.
TEST(UiDrawOrder, LowerOrderFirstThenCreationOrderChildrenNeverUnderParents) {
    test::TestWorld world(R"({ "scene": "t", "objects": [
      { "name": "Top", "components": [ { "type": "UiImage", "order": 5 } ],
        "children": [ { "name": "TopChild", "components": [ { "type": "TextLabel", "order": 0, "text": "x" } ] } ] },
      { "name": "A", "components": [ { "type": "UiImage", "order": 1 } ] },
      { "name": "B", "components": [ { "type": "UiButton", "order": 0 } ] },
      { "name": "C", "components": [ { "type": "UiImage", "order": 1 } ] },
      { "name": "Card", "components": [ { "type": "UiImage", "order": 2 } ],
        "children": [ { "name": "Plate", "components": [ { "type": "UiImage" } ] },
                      { "name": "Caption", "components": [ { "type": "TextLabel", "text": "on the plate" } ] } ] },
      { "name": "Hidden", "active": false, "components": [ { "type": "UiImage", "order": 0 } ] }
    ] })");
    ASSERT_TRUE(world.loaded());
    std::vector<UiElement*> order;
    for (int round = 0; round < 2; ++round) {  // the same again into the kept list
        uiDrawOrder(*world.engine, order);
        std::vector<std::string> names;
        for (UiElement* e : order) names.push_back(e->object().name);
        EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "C", "Card", "Plate", "Caption", "Top", "TopChild"}));
    }
    EXPECT_EQ(uiDrawOrder(*world.engine), order);
}

}  // namespace
}  // namespace cy
