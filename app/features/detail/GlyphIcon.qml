import QtQuick

// A one-character icon from the sans font, for the few review actions the line icons do not draw.
Text {
    property string glyph
    property real size: 16
    text: glyph
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
