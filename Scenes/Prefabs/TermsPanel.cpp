/*
 * Builds the hidden terms panel and fills it from a text resource. The text is cut into
 * paragraphs, the first may become the board's title, and the rest become labels stacked in a
 * column inside a clipped viewport. The controller then receives the viewport, content, arrow and
 * close button, and the panel is switched off last.
 */
#include "Scenes/Prefabs/TermsPanel.h"

#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Gfx/Resources.h"
#include "Engine/UI/Button.h"
#include "Engine/UI/ContentSizeFitter.h"
#include "Engine/UI/Image.h"
#include "Engine/UI/LayoutGroup.h"
#include "Engine/UI/RectMask2D.h"
#include "Engine/UI/RectTransform.h"
#include "Scenes/Prefabs/TableWidgets.h"
#include "Scripts/UI/TermsPanelController.h"

namespace zuv {

using namespace table;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Color kHeading{0.10f, 0.23f, 0.45f, 1};

/// The terms text split at blank lines.
std::vector<std::string> Paragraphs(const std::string& text) {
    // Lines of one paragraph stay joined by newlines, and runs of blank lines add no empty
    // entries. "Terms\n\n1. Use\nBe fair" gives "Terms" and "1. Use\nBe fair".
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        // Without this, a blank line ending in CRLF would hold a '\r' and not split paragraphs.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            if (!current.empty()) out.push_back(current);
            current.clear();
        } else {
            current += current.empty() ? line : "\n" + line;
        }
    }
    // The last paragraph may have no blank line after it.
    if (!current.empty()) out.push_back(current);
    return out;
}

/// The down-pointing chevron of the scroll hint.
GameObject* BuildArrow(GameObject* parent) {
    // Spans 183 to 247 units above the board's foot, between the close button's top at 140 and the
    // viewport's lower edge at 280.
    Image* arrow =
        Picture("ScrollArrow", parent, {{0.5f, 0}, {0, 215}, {96, 64}}, Art("icons/icon_chevron_down"), kHeading);
    arrow->raycastTarget = false;
    return arrow->gameObject();
}

}  // namespace

TermsPanelController* BuildTermsPanel(GameObject* parent) {
    GameObject* panel = FullBox("TermsPanel", parent);
    Dim(panel, 0.55f);
    GameObject* board = Panel("Board", panel, {kCentre, {0, 0}, {940, 1560}}, "ui/panel_light")->gameObject();
    GameObject* viewport = Box("Viewport", board, {kCentre, {0, 30}, {820, 1060}});
    viewport->AddComponent<RectMask2D>();
    viewport->AddComponent<Image>()->color = Color{1, 1, 1, 0};  // takes the drags

    GameObject* content = CreateUIObject("Content", viewport);
    RectTransform* crt = RectTransform::Of(content);
    // Pinned to the viewport's top edge at its full width, so added height extends downward.
    crt->anchorMin = {0, 1};
    crt->anchorMax = {1, 1};
    crt->pivot = {0.5f, 1};
    crt->sizeDelta = {0, 0};
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->spacing = 26;
    column->padding = {8, 8, 8, 24};
    column->childControlWidth = true;
    column->childControlHeight = true;
    column->childForceExpandWidth = true;
    column->childForceExpandHeight = false;
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;

    const std::optional<std::string> text = Resources::Get().LoadText("Terms/terms.txt");
    if (!text) Log::Warning("The terms text is missing; the terms panel shows none.");
    std::vector<std::string> paragraphs = Paragraphs(text.value_or(""));
    // The text's first line is its title; a numbered paragraph's first line is its heading.
    std::string title = "Terms of Use";
    // A first paragraph of several lines is kept as body text, under the default title.
    if (!paragraphs.empty() && paragraphs.front().find('\n') == std::string::npos) {
        title = paragraphs.front();
        paragraphs.erase(paragraphs.begin());
    }
    Label("Title", board, {{0.5f, 1}, {0, -90}, {820, 100}}, title, 60, kInk);
    int n = 0;
    for (const std::string& p : paragraphs) {
        const size_t newline = p.find('\n');
        std::string body = p;
        // Paragraphs are never empty, so p[0] exists. "1. Use\nBe fair" gives the heading "1. Use"
        // and the body "Be fair"; a numbered paragraph of one line stays whole as body.
        if (newline != std::string::npos && std::isdigit(static_cast<unsigned char>(p[0]))) {
            Label("Heading" + std::to_string(n), content, {}, p.substr(0, newline), 36, kHeading, TextAnchor::UpperLeft);
            body = p.substr(newline + 1);
        }
        Label("Paragraph" + std::to_string(n++), content, {}, body, 32, kInk, TextAnchor::UpperLeft);
    }

    auto* terms = panel->AddComponent<TermsPanelController>();
    terms->viewportRect = RectTransform::Of(viewport);
    terms->contentRect = crt;
    // A child of the board, not of the content, so it neither scrolls nor gets clipped.
    GameObject* arrow = BuildArrow(board);
    terms->scrollArrow = arrow;
    terms->scrollArrowT = RectTransform::Of(arrow);
    Button* close = IconButton("CloseButton", board, {{0.5f, 0}, {0, 80}, {150, 120}}, "ui/button_primary", "icons/icon_close");
    terms->closeButton = close;
    panel->SetActive(false);
    return terms;
}

}  // namespace zuv
