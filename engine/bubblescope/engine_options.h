#pragma once
// Every tuning constant of the engine in one place, so that the benchmark can sweep them and the
// stages never hide a magic number.

#include "imageio/image_io.h"

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace bubblescope {

struct DecodeTuning {
    // JPEGs are decoded at 1/2, 1/4 or 1/8 scale while the long side stays at least this long: bubbles
    // of a 300-dpi A4 page stay about 20 px wide at 1650 px, plenty for ring and mark detection.
    int minLongSide = 1600;
    // A sheet photographed from afar covers a small part of such a frame; when its long side comes out
    // shorter than this, the file is decoded again at a scale that gives it this many pixels (its QR
    // modules and bubbles would otherwise be two or three pixels wide).
    int minPaperLongSide = 1000;
    // Larger images are refused before any pixel buffer exists (a 50000 x 50000 PNG header): the
    // limit every reader shares.
    std::int64_t maxPixels = imageio::kMaxImagePixels;
};

struct PaperTuning {
    // The paper is searched on a small copy; corners are then fitted on the contour with sub-pixel lines.
    int workLongSide = 640;
    // A bright component smaller than this share of the frame is not taken for the sheet. A phone held
    // high over the desk leaves the sheet a tenth of the frame: at 12 megapixels still 3-4 px per mm.
    double minAreaFraction = 0.06;
    // Corners closer than this share of the long side to the frame edge snap onto it.
    double frameSnapFraction = 0.004;
    // A corner of an outline fitted on the paper's edges may lie past the frame (a phone held close
    // cuts a corner off) by up to this share of the long side; it is kept there, so that the sheet is
    // flattened whole rather than squeezed into the frame. Further out it is pulled onto the frame.
    double maxCornerOutside = 0.2;
    // Dark lines thinner than this share of the small copy's long side are closed before edges are sought.
    double closingFraction = 0.016;
    // Straight edge lines (Hough) tried as the sheet's sides, strongest first.
    int maxEdgeLines = 24;
    // A candidate outline is the sheet only when each side shows the paper's edge on this share of its
    // length: inside at least this many grey levels brighter than outside.
    double minSideSupport = 0.5;
    double minEdgeStep = 7;
    // ... and its edge score reaches this share of its perimeter (see quadEvidence).
    double minScoreShare = 0.35;
    // A bright region covering this share of the frame is a page filling it (a scan): only an outline
    // scoring this share of its perimeter replaces it.
    double fillingAreaFraction = 0.85;
    double clearOutlineShare = 0.8;
    // Sides are moved onto the edge on the closed small copy (within 5 of its pixels, a step of at least
    // smallRefineStep over two pixels), then at full resolution within fineWindow small-copy pixels: near
    // enough that a timing track printed beside the edge is not taken for it.
    float smallRefineStep = 8;
    float fineRefineStep = 24;
    double fineWindow = 1.5;
    // Outlines whose flattened proportion is more than this factor off A4 count at this weight.
    double maxProportionRatio = 1.2;
    double oddProportionWeight = 0.5;
    // A page placed from its timing track and QR code has its far side's tilt tried up to this much
    // either way, in these steps, for the outline whose sides show the paper's edges best (a tilt v
    // shows the far side about 1 / (1 + v) times its size under the untilted guess).
    double maxFarTilt = 0.35;
    double farTiltStep = 0.01;
    // A sheet of our form whose QR code lies further than this share of the flat sheet's width or
    // height from its printed place was cut out of a wrong outline, even where its answers register:
    // it is placed again from the form's own print.
    double maxQrOffset = 0.02;
    // A page placed from the form's print within this share of the outline's diagonal of it at every
    // corner agrees with the outline, which is then read on once more before the print's own place:
    // a page placed from its print lands within about half of that where the paper's edges show,
    // while the outlines cut wrong are off by three hundredths and more.
    double outlineAgreement = 0.015;
    // A sheet whose reading did not register is read again on up to this many of the paper search's
    // other outlines (the sheet lies among other pages), each scoring at least this share of its
    // perimeter and differing from the ones before at some corner by this share of the small copy's
    // long side.
    int otherOutlines = 3;
    double otherOutlineShare = 0.3;
    double distinctOutline = 0.05;
};

struct FlatTuning {
    // The flat sheet keeps the decoded resolution, capped here.
    int maxLongSide = 2000;
    // A sheet photographed from afar is decoded again at full size for its detail (DecodeTuning's
    // minPaperLongSide), which doubles its side in one step: its flat sheet is kept to this, where the
    // bubbles are still about 25 px wide, instead of costing every later stage four times the pixels.
    int maxRedecodedLongSide = 1400;
    int minLongSide = 400;
    // From this much taper of opposite sides on, the sheet's proportion is taken from the perspective.
    double minPerspectiveTaper = 0.07;
};

struct CandidateTuning {
    int searchMaxWidth = 900; // candidates are searched on a copy at most this wide
    // Bubble outline sizes as shares of the flat sheet's width.
    double minDiameterFraction = 0.007;
    double maxDiameterFraction = 0.14;
    double maxAspect = 1.45;               // width/height of a bubble's box (rings print as circles or ovals)
    double minExtent = 0.5;                // contour area / box area: circle 0.785, square 1
    double minSolidity = 0.82;             // contour area / hull area: rejects letters such as C, G, S
    double thresholdOffset = 6;            // adaptive threshold: ink is this much darker than the local mean
    double thresholdWindowFraction = 0.03; // adaptive window as a share of the sheet width
    // Solid fills are also found apart from what they touch: an opening with a disc of this share of
    // the sheet's typical bubble removes ring lines and frames, and what is left of a fill must still
    // be at least this share of a bubble wide.
    double solidKernelFraction = 0.45;
    float minSolidMarkShare = 0.55f;
    float maxSolidMarkShare = 1.5f; // a heavy fill overflows its ring
    // A second search, only where the first found no sound answer grids: faint rings (a photocopy, a
    // light print) threshold into broken arcs, whose outlines are no bubble's. A smaller window follows
    // the light print's local contrast, and a lower offset keeps the rings' lighter pixels.
    double faintThresholdOffset = 4;
    double faintThresholdWindowFraction = 0.015;
    // Answer cells printed as letters alone: a letter is at most this share of the sheet's width high,
    // at least this share of its height wide and inked on this share of its box, and stands for a cell
    // this many times its height (the box or ring it is printed in, however faint).
    double maxGlyphFraction = 0.03;
    double minGlyphAspect = 0.45;
    double minGlyphInk = 0.15;
    double glyphCellFactor = 2.0;
    double minGlyphFillInk = 0.6; // a letter-sized blob inked this full is a filled cell
    // A letter with other ink (another letter: at least this share of its own ink) within this share
    // of its cell of its centre is text, not an answer cell.
    double minGlyphNeighbourShare = 0.4;
    double glyphSolitude = 0.75;
};

// Question numbers printed beside the rows of a block (digits left of each row's first bubble).
struct NumberTuning {
    // The digits are looked for this many bubble diameters left of the first bubble's edge.
    double stripDiameters = 3.6;
    // ... on a copy scaled so that a bubble is at most this many pixels across.
    double readDiameter = 28.0;
    // A digit's glyph stands this tall, as a share of the bubble diameter.
    double minGlyphHeight = 0.28;
    double maxGlyphHeight = 1.15;
    // Ink in the strip prints at least this many grey levels darker than its paper.
    double minInkContrast = 30.0;
    // A digit reads as such where its drawing correlates at least this well, and this much better
    // than any other digit's.
    double minDigitScore = 0.55;
    double minDigitLead = 0.04;
    // Rows spread over a block that are read (the numbers run on from row to row: a few fix it).
    int sampledRows = 16;
    // ... of which this many agreeing, with none against, settle the block without reading the rest.
    int settledRows = 4;
    // A block's first number stands where at least this many rows agree on it, and twice as many as
    // on any other ...
    int minAgreeingRows = 3;
    // ... and where this share of the rows showing digits show as many as its numbers have.
    double minGlyphCountShare = 0.75;
};

struct GridTuning {
    double rowDyTolerance = 0.35; // neighbours in a row differ in y by at most this many diameters
    double maxNeighbourGap = 3.2; // ... and lie at most this many diameters apart
    double sizeRatioTolerance = 1.45;
    double gapSplitFactor = 1.45;    // a pitch this much larger than the row's median starts a new grid
    double columnTolerance = 0.4;    // rows of one grid start within this share of the pitch
    double pitchTolerance = 0.2;     // and share their pitch within this ratio
    double firstRowGap = 2.6;        // the second row of a grid lies within this many column pitches
    double rowPitchTolerance = 0.25; // later rows land on the grid's row pitch within this share
    int maxMissingRows = 8;          // rows lost to marks are filled in (each checked against the sheet)
    int maxExtensionRows = 3;        // rows with a lost bubble may be rebuilt above and below a grid
    int maxCandidates = 20000;       // bounded work on pathological images (noise, halftones)
    // An answer block's rows follow each other at the pitch of the sheet's other answer blocks; a
    // block of a few rows spaced this many times wider or closer is something else printed with the
    // same number of bubbles (a marking example: a correct and a wrong way to fill a row).
    double maxBlockRowPitchRatio = 1.6;
    // A block of at most this many rows, under half as tall as the others, is no questions where the
    // others hold them all (a marking example at the pitch of the answers).
    int maxExampleRows = 3;
    // A sheet with clear marks on at least this many rows that no question took (a form numbered in
    // another order than the one read, its used questions elsewhere) has every answer flagged.
    int minMarkedSpareRows = 2;
    // A narrow grid lying on a block's own places (rows the block filled in, their candidates stacked
    // again) is the block read twice and is dropped. The first search keeps such pieces: beside a
    // block they are a sign of lost bubbles, and the layout takes them as a warning. The second search
    // for faint rings, whose reading must come out sound to be kept, drops them.
    bool dropPiecesOnBlockPlaces = false;
    // Answer rows may carry up to this many bubbles beside the choices (a question number's box, a
    // "not answered" bubble) when they stand apart by this many times the choices' widest gap.
    int maxExtraColumns = 2;
    double minExtraColumnGap = 1.12;
    // ... or when each choice column prints alike down its rows (correlation of the cells' patches at
    // least this) and the extra ones, question numbers, do not (by this much less).
    double minChoiceColumnLikeness = 0.5;
    double minColumnLikenessLead = 0.25;
    // ... but never where every column, the extra ones too, prints the choices' outline (a ring at
    // least this many grey levels darker than the paper around it, each column at least this share
    // of the typical one's): those are all choices.
    double minOutlineContrast = 12.0;
    double minOutlineShare = 0.5;
    // A grid of at least this many rows printing alike across its rows, not down its columns, is a
    // digit grid (a student number) and no answer block, whatever its number of columns.
    int minDigitGridRows = 5;
    // A flat sheet wider than this many times its height lies across (a portrait form turned a quarter).
    double maxUprightAspect = 1.1;
    // Reading the question numbers printed beside the blocks' rows.
    NumberTuning numbers;
};

struct MarkTuning {
    double innerRadius = 0.62; // sampled disc inside the printed ring, as a share of its radius
    // Two-cluster split of bubble darkness: marks are at least this much darker than empty bubbles,
    // or the sheet is taken to carry no clear mark at all.
    double minFillContrast = 0.12;
    double clusterSeparation = 6.0; // ... and this many times the empty bubbles' own spread (MAD)
    double clearLevel = 0.58;       // level (0 empty cluster .. 1 filled cluster) of a clear mark
    // A lone clear mark below this is kept but flagged ambiguous: full fills read 0.7 and more even on
    // a dim photo, while a partial fill that happens to cover the centre disc reads up to about 0.65.
    double sureLevel = 0.68;
    double partialLevel = 0.25; // from here up a bubble counts as a partial or erased mark
    // Off-centre marks (half fills, ticks, strokes over an edge) are seen in the darkest quarter of the
    // bubble's inside out to this share of its radius.
    double peakRadius = 0.85;
    // Quarters choose an answer only this many times the sheet's scatter of unmarked quarters (taken at
    // this quantile) above their choice's typical peak.
    double peakNoiseQuantile = 0.9;
    double peakNoiseFactor = 2.0;
    // With no clear mark in its row, a bubble whose own ink (centre disc or darkest quarter, the
    // printed letter's share taken off) reaches this level and exceeds every other bubble of the row
    // this many times plus the margin is the likely answer, flagged ambiguous. Two similar weak marks
    // fail the contrast and give no answer. From this level up a bubble also counts as a weak mark.
    double loneMarkLevel = 0.18;
    double loneMarkContrast = 3.0;
    double loneMarkMargin = 0.05;
    // The other bubbles of that row count by what they show beyond the sheet's scatter of unmarked
    // centre discs, taken off up to this level.
    double loneMarkNoiseCap = 0.10;
    // Where the sheet's mark scale is known, the lone mark is judged by the ink it adds instead: at
    // least this share of the paper's brightness, and no less than the floor level. A rubbed-out fill
    // leaves a light grey whatever the student's hand; on the sheet's own scale it reads high where
    // the marks are faint (a light hand) and a light "maybe" fill reads low where they are heavy, so
    // the level alone either takes erasures for answers or passes light fills as blank.
    double loneMarkInk = 0.065;
    double loneMarkFloor = 0.12;
    // ... unless the mark has a shape: its darkest quarter this far above its centre disc (a tick, a
    // half fill; a smear reads about even), when the lone-mark level is enough.
    double loneMarkShape = 0.08;
    // Beside one clear mark, a bubble this strong and this many times darker than the row's other empty
    // ones (plus a hundredth) is an erasure or a faint second mark, and flagged.
    double faintSecondLevel = 0.04;
    double faintSecondContrast = 3.0;
    // ... or, read against its own row (a row lighter than the sheet's typical one), a bubble whose
    // centre stands that faint level above the row's other unmarked bubbles and this many times as far
    // as they differ among themselves.
    double rowAlikeFactor = 4.0;
    // In a row with no mark, a bubble this strong that stands out the same way is a faint fill: flagged.
    double faintLoneLevel = 0.06;
    // Both faint levels rise to this many times the sheet's scatter of unmarked centre discs (at the
    // peak scatter's quantile), so that a form with uneven letters raises no faint flags of its own.
    double faintScatterFactor = 3.0;
    double faintScatterCap = 0.10; // ... but never above this
    // A decision without a suspect is still flagged when one bubble's darkest quarter stands out of the
    // same quarters of its row at this level and contrast (the sheet's scatter not taken off).
    double offCentreLevel = 0.15;
    double offCentreContrast = 4.0;
    // ... or when a quarter reads this far above its letter's peak plus the sheet's scatter of quarters.
    double aboveScatterLevel = 0.06;
    // ... or when a quarter above its letter's peak by that level reads this far above the same
    // quarters of its own row (a row lighter than the sheet's typical one, at a shadow's edge).
    double aboveRowLevel = 0.22;
    // A choice whose median level over the sheet's questions reaches this is a column of marks, not a
    // printed letter: every question then read blank is flagged.
    double markedColumnLevel = 0.25;
};

struct OtherFormsTuning {
    // Finder patterns of another code of our forms are about as large as the read code's own (another
    // sheet of the same stack, a little nearer or farther): within this factor of them either way.
    double patternSizeRatio = 1.8;
    // ... looked for on a copy of the frame reduced to show the smallest of them this many pixels across.
    double scanPatternPixels = 7.0;
    // Patterns within this many code sides of each other are one code's; each such group is decoded on
    // a patch reaching this many code sides past its patterns (the code's own quiet zone and more).
    double groupReach = 1.6;
    double patchMargin = 0.8;
    // Groups with fewer or more patterns than these are passed over (a lone ring or letter that passed
    // for one; a grid of filled bubbles), and no more than maxDecodedGroups groups are decoded.
    int minGroupPatterns = 2;
    int maxGroupPatterns = 6;
    int maxDecodedGroups = 40;
    // No more codes than this are looked for besides the read one.
    int maxOtherCodes = 3;
    // A page is whole in the frame when each of its corners lies at least this share of the frame's
    // width or height inside it.
    double wholeMargin = 0.004;
    // A page whose outline shares more than this share of the smaller page's area with the page read is
    // taken to lie over or under it (outlines placed from the print may touch along an edge).
    double coveredShare = 0.02;
};

struct EngineOptions {
    DecodeTuning decode;
    PaperTuning paper;
    FlatTuning flat;
    CandidateTuning candidates;
    GridTuning grid;
    MarkTuning marks;
    OtherFormsTuning otherForms;
    int previewLongSide = 1600;
    int jpegQuality = 88;
    // The overlay is only looked at (the flat image keeps the reading's pixels): at this long side an
    // A4 sheet still shows 120 dpi, its bubbles about 15 px wide, at half the encode time of a 2000 px one.
    int overlayLongSide = 1400;
    // The flat image written for the review screens: the preview's long side. The reading itself keeps
    // every pixel of the flattened sheet; a 300-dpi scan's 2500 px would only cost encoding time.
    int flatImageLongSide = 1600;
    // The last try on a sheet of ours whose answers registered nowhere: each answer block not found
    // near where the page's marks put it is looked for farther off (a bent page), see placeBlockFarther.
    bool placeBlocksFarther = false;
    // Where the page runs past the decoded image (a corner or a side out of the frame): the frame's
    // outline on the flat sheet as cut, before it is turned upright. Answer blocks reaching past it are
    // not looked for on their rings; their questions are left unread and flagged. Empty: the page lies
    // in the frame.
    std::vector<cv::Point2f> frameOnFlat;
};

} // namespace bubblescope
