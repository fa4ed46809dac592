/*
 * Maps a status tone to its theme colour and to a faint background derived from that colour. The
 * QML wrappers take plain ints, so both pass them through toneFrom before calling the velumo
 * functions.
 */
#include "pill_tone.h"

#include "../theme/color_opacity.h"

namespace velumo {

QColor pillToneColor(const VelumoTokens& tokens, PillTone tone) {
    switch (tone) {
    case PillTone::ok:
        return tokens.success;
    case PillTone::warn:
        return tokens.warning;
    case PillTone::info:
        return tokens.info;
    }
    return tokens.info;
}

QColor pillBackground(const VelumoTokens& tokens, PillTone tone) {
    return withOpacity(pillToneColor(tokens, tone), 12);
}

} // namespace velumo

namespace {
// An out-of-range number from QML reads as the neutral informational tone rather than a stray colour.
PillTone toneFrom(int tone) {
    // The bound relies on info being the last enumerator: 2 passes, while 3 and -1 become info.
    return tone >= 0 && tone <= static_cast<int>(PillTone::info) ? static_cast<PillTone>(tone)
                                                                 : PillTone::info;
}
} // namespace

QColor PillToneQml::color(const VelumoTokens& tokens, int tone) const {
    return velumo::pillToneColor(tokens, toneFrom(tone));
}

QColor PillToneQml::background(const VelumoTokens& tokens, int tone) const {
    return velumo::pillBackground(tokens, toneFrom(tone));
}
