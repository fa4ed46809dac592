#include "settings_rules.h"

#include <gtest/gtest.h>

namespace {

using velumo::settings::webhookSubtitle;
using velumo::settings::webhookWarning;

TEST(SettingsRules, TheWebhookCardShowsTheAddressWithoutCredentials) {
    EXPECT_EQ(webhookSubtitle(QString()), QStringLiteral("POST · Bearer Token tanımlanmadı"));
    EXPECT_EQ(webhookSubtitle(QStringLiteral("https://okul.example/omr")), QStringLiteral("https://okul.example/omr"));
    const QString shown = webhookSubtitle(QStringLiteral("https://ogretmen:gizli123@okul.example/omr"));
    EXPECT_FALSE(shown.contains(QStringLiteral("gizli123"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("okul.example/omr"))) << shown.toStdString();
}

TEST(SettingsRules, ATokenOverPlainHttpToAnotherMachineIsWarnedAbout) {
    struct Case {
        const char* url;
        const char* token;
        bool warned;
    };
    const Case cases[] = {
        {"http://okul.example/omr", "T0K3N", true},
        {"https://okul.example/omr", "T0K3N", false},
        {"http://okul.example/omr", "", false},
        {"http://127.0.0.1:8080/omr", "T0K3N", false},
        {"http://localhost/omr", "T0K3N", false},
        {"", "T0K3N", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!webhookWarning(QString::fromUtf8(c.url), QString::fromUtf8(c.token)).isEmpty(), c.warned)
            << c.url << " " << c.token;
    }
}

} // namespace
