/*
 * Answers questions about a parsed layout and checks that it can be read. layoutProblem stops at
 * the first fault it meets, going from the page's size through blocks and fields down to single
 * bubbles, and knows nothing of the format the layout came from.
 */
#include "bubblescope/layout/sheet_layout.h"

#include <algorithm>
#include <set>

namespace bubblescope {

// Gaps in the numbering count too: answers 1, 2 and 40 give 40, not 3.
int SheetLayout::questionCount() const {
    int most = 0;
    for (const auto& block : blocks) {
        for (const auto& field : block.fields) {
            most = std::max(most, field.question);
        }
    }
    return most;
}

int SheetLayout::choiceCount() const {
    std::size_t most = 0;
    for (const auto& block : blocks) {
        for (const auto& field : block.fields) {
            if (field.question > 0) {
                most = std::max(most, field.bubbles.size());
            }
        }
    }
    return static_cast<int>(most);
}

namespace {

// A bubble whose box lies off the page by more than a tenth of its size: a block placed wrong (a
// mistyped origin), which would read paper or background as answers.
bool offPage(const LayoutBubble& b, cv::Size2f page) {
    // A bubble 20 units wide may reach 2 units past the edge, which leaves room for rounding in
    // the layout's numbers.
    const float slackX = b.size.width * 0.1f, slackY = b.size.height * 0.1f;
    return b.centre.x - b.size.width / 2 < -slackX || b.centre.y - b.size.height / 2 < -slackY ||
           b.centre.x + b.size.width / 2 > page.width + slackX ||
           b.centre.y + b.size.height / 2 > page.height + slackY;
}

} // namespace

std::string layoutProblem(const SheetLayout& layout) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(layout.page.width > 0) || !(layout.page.height > 0)) {
        return "Form tanımında sayfa ölçüleri eksik ya da geçersiz.";
    }
    std::set<int> numbers;
    bool any = false;
    for (const auto& block : layout.blocks) {
        if (block.fields.empty()) {
            return "Form tanımındaki \"" + block.name + "\" bloğunda baloncuk yok.";
        }
        for (const auto& field : block.fields) {
            if (field.bubbles.empty()) {
                return "Form tanımında işaretsiz bir alan var: " + field.label;
            }
            for (const auto& b : field.bubbles) {
                if (!(b.size.width > 0) || !(b.size.height > 0)) {
                    return "Form tanımında baloncuk ölçüleri geçersiz: " + field.label;
                }
                if (offPage(b, layout.page)) {
                    return "Form tanımındaki \"" + block.name + "\" bloğu sayfanın dışına taşıyor.";
                }
            }
            // Question 0 is shared by the fields that are not answers, so only numbers above it
            // must be unique; insert reports a repeated one through `second`.
            if (field.question > 0 && !numbers.insert(field.question).second) {
                return "Form tanımında aynı soru iki kez var: " + field.label;
            }
            any = true;
        }
    }
    // Reached without a field only when the layout has no blocks, since an empty block has
    // returned already.
    if (!any) {
        return "Form tanımında okunacak soru ya da alan yok.";
    }
    return {};
}

} // namespace bubblescope
