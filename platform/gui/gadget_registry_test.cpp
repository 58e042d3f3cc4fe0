/*
 * Checks GadgetRegistry::Keep with a FakeGadget holding just the kind, parent and children fields
 * it reads. Five gadgets kept in turn end up in their parents' children in the order kept. The
 * text areas land in textAreas in that order, and the first window becomes mainWindow.
 */
#include "platform/gui/gadget_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct FakeGadget {
    enum class Kind { Window, TextArea, Button } kind;
    FakeGadget* parent = nullptr;
    std::vector<FakeGadget*> children;
};

std::unique_ptr<FakeGadget> Made(FakeGadget::Kind kind, FakeGadget* parent) {
    return std::make_unique<FakeGadget>(FakeGadget{kind, parent, {}});
}

TEST(GadgetRegistryTest, KeepsGadgetsUnderTheirParentsAndTheFirstWindowAsTheMainOne) {
    using Kind = FakeGadget::Kind;
    GadgetRegistry<FakeGadget> registry;
    EXPECT_EQ(registry.mainWindow, nullptr);
    FakeGadget* first = registry.Keep(Made(Kind::Window, nullptr));
    FakeGadget* area = registry.Keep(Made(Kind::TextArea, first));
    FakeGadget* button = registry.Keep(Made(Kind::Button, first));
    // The second window leaves mainWindow on the first, since Keep sets it only while it is null.
    FakeGadget* second = registry.Keep(Made(Kind::Window, nullptr));
    FakeGadget* otherArea = registry.Keep(Made(Kind::TextArea, second));

    EXPECT_EQ(registry.mainWindow, first);
    EXPECT_EQ(first->children, (std::vector<FakeGadget*>{area, button}));
    EXPECT_EQ(second->children, std::vector<FakeGadget*>{otherArea});
    EXPECT_EQ(registry.textAreas, (std::vector<FakeGadget*>{area, otherArea}));
    EXPECT_EQ(registry.gadgets.size(), 5u);
}

}  // namespace
