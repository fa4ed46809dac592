import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Velumo.DesignSystem

// The about dialog: logo, brand mark, version, credits and "Tamam". Opened through
// VelumoDialogs.showVelumoAboutDialog(item).
VelumoDialog {
    id: about

    width: parent ? Math.min(420, parent.width - 32) : 420

    contentItem: ColumnLayout {
        spacing: 0

        Image {
            objectName: "aboutLogo"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 68
            Layout.preferredHeight: 68
            source: "qrc:/assets/images/velumo-logo.png"
            sourceSize: Qt.size(136, 136)
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
        }

        Text {
            objectName: "aboutBrand"
            Layout.topMargin: 14
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.StyledText
            text: "<font color='" + about.tokens.textPrimary + "'>Velu</font><font color='" + about.tokens.accent
                  + "'>mo</font>"
            font.pixelSize: 24
            font.weight: Font.ExtraBold
            font.letterSpacing: -0.6
        }

        Text {
            Layout.topMargin: 4
            Layout.alignment: Qt.AlignHCenter
            text: "Sürüm 1.0.6 · Optik Form Okuma Sistemi"
            font.pointSize: 12.5 * 0.75 // pixelSize takes whole pixels only
            font.weight: Font.Medium
            color: about.tokens.textMuted
        }

        Rectangle {
            Layout.topMargin: 18
            Layout.fillWidth: true
            implicitHeight: credits.implicitHeight + 28
            radius: 16
            color: about.tokens.background
            border.color: about.tokens.border
            border.width: 1

            ColumnLayout {
                id: credits
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 0

                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "GELİŞTİRİCİ & CREDITS"
                    font.pixelSize: 10
                    font.bold: true
                    font.letterSpacing: 1.2
                    color: about.tokens.textMuted
                }
                Text {
                    Layout.topMargin: 6
                    Layout.alignment: Qt.AlignHCenter
                    text: "Melvoran Varozuvev"
                    font.pixelSize: 16
                    font.weight: Font.ExtraBold
                    color: about.tokens.textPrimary
                }
                Text {
                    Layout.topMargin: 4
                    Layout.fillWidth: true
                    text: "Yüksek hassasiyetli OMR görüntü işleme, perspektif düzeltme ve kurumsal sınav değerlendirme altyapısı."
                    font.pixelSize: 12
                    lineHeight: 1.45
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    color: about.tokens.textMuted
                }
                Text {
                    Layout.topMargin: 10
                    Layout.alignment: Qt.AlignHCenter
                    text: "© 2026 Melvoran Varozuvev. Tüm hakları saklıdır."
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: about.tokens.textMuted
                }
            }
        }

        VelumoFilledButton {
            objectName: "aboutOk"
            Layout.topMargin: 18
            Layout.fillWidth: true
            text: "Tamam"
            onClicked: about.close()
        }
    }
}
