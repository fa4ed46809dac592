/*
 * Defines the light and dark colour sets and blends one set into another. Each role is written out
 * by name in light(), dark() and lerp(), so a new role has to be added in all three; one left out
 * would be an invalid colour there.
 */
#include "velumo_tokens.h"

#include "color_opacity.h"

namespace {
// The value is read as AARRGGBB. fromRgba() keeps the alpha byte, which the QColor constructor
// taking a QRgb ignores.
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}
} // namespace

VelumoTokens VelumoTokens::light() {
    VelumoTokens t;
    t.background = argb(0xFFEEF3FA);
    t.surface = argb(0xFFFFFFFF);
    t.surfaceMuted = argb(0xFFF3F7FC);
    t.border = argb(0xFFE5EBF5);
    t.textPrimary = argb(0xFF0B1B3A);
    t.textMuted = argb(0xFF6B7A96);
    t.accent = argb(0xFF1366D6);
    t.info = argb(0xFF06B6D4);
    t.success = argb(0xFF059669);
    t.warning = argb(0xFFD97706);
    t.brandDeep = argb(0xFF123A7A);
    t.brandDeeper = argb(0xFF071B3F);
    t.accentSoft = argb(0xFFDDEAFB);
    return t;
}

VelumoTokens VelumoTokens::dark() {
    VelumoTokens t;
    t.background = argb(0xFF070D17);
    t.surface = argb(0xFF0E1726);
    t.surfaceMuted = argb(0xFF162235);
    // Alpha 0x28 is 40 of 255, about 16 %, so the line takes on the colour of whatever lies
    // beneath it.
    t.border = argb(0x2838BDF8);
    t.textPrimary = argb(0xFFF8FAFC);
    t.textMuted = argb(0xFF94A3B8);
    t.accent = argb(0xFF0EA5E9);
    t.info = argb(0xFF22D3EE);
    t.success = argb(0xFF10B981);
    t.warning = argb(0xFFF59E0B);
    // Both brand colours equal those of the light set, so they hold still while the theme
    // animates.
    t.brandDeep = argb(0xFF123A7A);
    t.brandDeeper = argb(0xFF071B3F);
    // The accent colour at alpha 0x1F, 31 of 255 or about 12 %; the light set uses an opaque tint
    // instead.
    t.accentSoft = argb(0x1F0EA5E9);
    return t;
}

VelumoTokens VelumoTokens::lerp(const VelumoTokens& o, double t) const {
    using velumo::lerpColor;
    VelumoTokens r;
    r.background = lerpColor(background, o.background, t);
    r.surface = lerpColor(surface, o.surface, t);
    r.surfaceMuted = lerpColor(surfaceMuted, o.surfaceMuted, t);
    // Alpha is blended too: from light (255) to dark (40), halfway gives 147.5, stored as 147.
    r.border = lerpColor(border, o.border, t);
    r.textPrimary = lerpColor(textPrimary, o.textPrimary, t);
    r.textMuted = lerpColor(textMuted, o.textMuted, t);
    r.accent = lerpColor(accent, o.accent, t);
    r.info = lerpColor(info, o.info, t);
    r.success = lerpColor(success, o.success, t);
    r.warning = lerpColor(warning, o.warning, t);
    r.brandDeep = lerpColor(brandDeep, o.brandDeep, t);
    r.brandDeeper = lerpColor(brandDeeper, o.brandDeeper, t);
    r.accentSoft = lerpColor(accentSoft, o.accentSoft, t);
    return r;
}

VelumoTokens VelumoTokens::lerp(const QVariant& other, double t) const {
    // The type must match exactly. Without the check, value() would return a default set of
    // invalid colours for any other type it cannot convert.
    if (other.metaType() != QMetaType::fromType<VelumoTokens>()) {
        return *this;
    }
    // The argument is now a VelumoTokens, so this calls the other overload and does not recurse.
    return lerp(other.value<VelumoTokens>(), t);
}
