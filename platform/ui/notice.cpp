#include "platform/ui/notice.h"

#include "platform/ui/ui.h"

namespace cy {

void NoticeBoard::post(std::string text, float seconds) {
    text_ = std::move(text);
    postedFor_ = seconds;
    until_ = -1;
    frameStep();
}

void NoticeBoard::frameStep() {
    if (text_.empty()) return;
    float now = engine_.clock().realtime;
    if (until_ < 0) until_ = now + postedFor_;
    SceneObject* o = object(true);
    if (now >= until_) {
        text_.clear();
        if (o) o->setActive(false);
        return;
    }
    if (!o) return;  // no scene yet: shown once there is one
    if (auto* label = o->find("Text") ? o->find("Text")->getComponent<TextLabel>() : nullptr) label->text = text_;
    o->setActive(true);
}

// A dark strip above the bottom row of controls, clear of the side columns, the line centred on it.
SceneObject* NoticeBoard::object(bool create) {
    if (SceneObject* o = engine_.find(kObjectName)) return o;
    if (!create || !engine_.scene()) return nullptr;
    SceneObject& o = engine_.createObject(kObjectName);
    auto& strip = o.addComponent<UiImage>();
    strip.anchor = strip.pivot = {0.5f, 1};
    strip.position = {0, -104};
    strip.size = {720, 48};
    strip.color = Color::bytes(16, 20, 28, 240);
    strip.cornerRadius = 10;
    strip.order = 1000;
    auto text = std::make_unique<SceneObject>(engine_, "Text");
    auto& label = text->addComponent<TextLabel>();
    label.size = {704, 48};
    label.fontSize = 20;
    label.color = Color::bytes(255, 214, 120, 255);
    o.addChild(std::move(text));
    engine_.markPersistent(o);
    return &o;
}

}  // namespace cy
