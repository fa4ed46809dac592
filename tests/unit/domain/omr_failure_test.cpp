/*
 * Checks that a decode failure carries its message and an optional pixel size, and that the text
 * reads the same through std::exception and the OmrFailure base.
 */
#include "omr_domain/failures/omr_failure.h"
#include "qt_test_printers.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeFailure, CarriesATurkishMessageAndThePixelSizeWhenKnown) {
    const DecodeFailure marker;
    EXPECT_EQ(marker.message(), DecodeFailure::defaultMessage());
    EXPECT_FALSE(marker.pixelSize().has_value());

    const DecodeFailure sized(QStringLiteral("Görüntü çözülemedi: dosya bozuk."), QSize(2480, 3508));
    // The fatal assertion ends the test when no size is held, since dereferencing an empty
    // optional is undefined.
    ASSERT_TRUE(sized.pixelSize().has_value());
    EXPECT_EQ(*sized.pixelSize(), QSize(2480, 3508));

    // Thrown and caught as a plain exception, the text survives in UTF-8.
    try {
        throw sized;
    } catch (const std::exception& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("Görüntü çözülemedi: dosya bozuk."));
    }
    const OmrFailure& base = sized;
    EXPECT_EQ(base.message(), QStringLiteral("Görüntü çözülemedi: dosya bozuk."));
}

} // namespace
