#include "platform/ui/debug_lines.h"

#include "platform/ui/ui.h"

namespace cy {

namespace {
constexpr float kLineHeight = 16;  // reference px
}

void DebugLinesView::frameStep() {
    const std::deque<std::string>* lines = source_ ? source_() : nullptr;
    const bool show = lines && !lines->empty();
    if (!show && !shown_) return;  // the usual case: no search of the scene every frame
    SceneObject* o = object(show);
    shown_ = show && o;
    if (!o) return;
    o->setActive(show);
    if (!show) return;
    // The newest lines, oldest at the top; a label is only written when its line changed.
    static const std::string none;
    const std::size_t n = lines->size(), first = n > kShownLines ? n - kShownLines : 0;
    std::size_t at = first;
    for (const auto& child : o->children()) {
        auto* label = child->getComponent<TextLabel>();
        if (!label) continue;
        const std::string& want = at < n ? (*lines)[at] : none;
        if (label->text != want) label->text = want;
        ++at;
    }
}

// Plain text with a dark rim and no panel behind it, so it takes no touch from the view under it.
SceneObject* DebugLinesView::object(bool create) {
    if (SceneObject* o = engine_.find(kObjectName)) return o;
    if (!create || !engine_.scene()) return nullptr;
    SceneObject& o = engine_.createObject(kObjectName);
    for (int i = 0; i < kShownLines; ++i) {
        auto child = std::make_unique<SceneObject>(engine_, "Line" + std::to_string(i + 1));
        auto& label = child->addComponent<TextLabel>();
        label.anchor = label.pivot = {0, 0};
        // Up into the banner's strip (the safe area starts below it), left of a centred banner.
        label.position = {8, 4 - kBannerStrip + i * kLineHeight};
        label.size = {400, kLineHeight};
        label.fontSize = 13;
        label.align = TextAlign::Left;
        label.color = Color::bytes(255, 232, 150, 230);
        label.order = 1000;
        o.addChild(std::move(child));
    }
    engine_.markPersistent(o);
    return &o;
}

}  // namespace cy
