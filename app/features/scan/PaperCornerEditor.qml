import QtQuick
import Velumo.DesignSystem
import Velumo.App.Views
import Velumo.Features.Scan

// The preview with the four paper corners: the outside of the quadrilateral dimmed, its outline, a
// 48-unit handle per corner and, while one is dragged, a loupe that magnifies around the point.
Item {
    id: editor

    property string previewPath
    property real aspect: 1
    // Four points, normalised to the preview.
    property var corners: []
    property bool editable: true
    signal cornersEdited(var corners)

    property int dragIndex: -1
    readonly property size box: CornerEditorRules.fitBox(width, height, aspect)
    readonly property velumoTokens tokens: VelumoTokensX.velumo
    readonly property point draggedPoint: dragIndex >= 0 && corners.length === 4
                                          ? Qt.point(corners[dragIndex].x * box.width, corners[dragIndex].y * box.height)
                                          : Qt.point(0, 0)
    readonly property alias boxItem: boxItem

    onEditableChanged: if (!editable) dragIndex = -1

    Item {
        id: boxItem
        objectName: "cornerBox"
        width: editor.box.width
        height: editor.box.height
        anchors.centerIn: parent

        Image {
            id: preview
            objectName: "preview"
            anchors.fill: parent
            source: LocalFiles.fileUrl(editor.previewPath)
            fillMode: Image.Stretch
            asynchronous: true
            cache: false
        }

        PaperQuadPainter {
            objectName: "quad"
            anchors.fill: parent
            points: editor.corners
            color: editor.tokens.warning
        }

        Repeater {
            model: editor.corners.length === 4 ? 4 : 0
            delegate: Item {
                id: handle
                required property int index
                readonly property bool dragged: editor.dragIndex === index
                objectName: "handle" + index
                width: 48
                height: 48
                x: editor.corners[index].x * editor.box.width - 24
                y: editor.corners[index].y * editor.box.height - 24

                Rectangle {
                    width: 28
                    height: 28
                    radius: 14
                    anchors.centerIn: parent
                    color: VelumoTheme.opacity(editor.tokens.warning, handle.dragged ? 55 : 30)
                    border.width: 2.5
                    border.color: editor.tokens.warning
                    Rectangle {
                        width: 4
                        height: 4
                        radius: 2
                        color: "white"
                        anchors.centerIn: parent
                    }
                }

                MouseArea {
                    id: drag
                    anchors.fill: parent
                    cursorShape: Qt.SizeAllCursor
                    preventStealing: true
                    property point last
                    onPressed: mouse => {
                        if (!editor.editable) {
                            mouse.accepted = true
                            return
                        }
                        last = mapToItem(boxItem, mouse.x, mouse.y)
                        editor.dragIndex = handle.index
                    }
                    onPositionChanged: mouse => {
                        if (!editor.editable || editor.dragIndex !== handle.index)
                            return
                        const now = mapToItem(boxItem, mouse.x, mouse.y)
                        const next = CornerEditorRules.dragged(editor.corners, handle.index, now.x - last.x,
                                                               now.y - last.y, editor.box.width, editor.box.height)
                        last = now
                        editor.cornersEdited(next)
                    }
                    onReleased: editor.dragIndex = -1
                    onCanceled: editor.dragIndex = -1
                }
            }
        }

        // The loupe: the preview around the dragged point, 2.5 times larger, in a ring.
        Item {
            id: loupe
            objectName: "loupe"
            visible: editor.dragIndex >= 0
            readonly property point place: CornerEditorRules.loupe(editor.draggedPoint.x, editor.draggedPoint.y,
                                                                   editor.box.width)
            x: place.x
            y: place.y
            width: 116
            height: 116

            Canvas {
                id: lens
                anchors.fill: parent
                property url image: preview.source
                property point spot: editor.draggedPoint
                onImageChanged: if (image.toString() !== "") loadImage(image)
                onImageLoaded: requestPaint()
                onSpotChanged: if (loupe.visible) requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.save()
                    ctx.beginPath()
                    ctx.arc(58, 58, 57, 0, 2 * Math.PI)
                    ctx.clip()
                    ctx.fillStyle = "#070D17"
                    ctx.fillRect(0, 0, 116, 116)
                    if (isImageLoaded(image) && editor.box.width > 0 && preview.sourceSize.width > 0) {
                        // Box units to image pixels; the lens spans 116 / 2.5 box units.
                        const k = preview.sourceSize.width / editor.box.width
                        const span = 116 / 2.5
                        // The source square cut to the image; the lens keeps the cut part's place.
                        const sx = (spot.x - span / 2) * k, sy = (spot.y - span / 2) * k, sw = span * k
                        const x0 = Math.max(0, sx), y0 = Math.max(0, sy)
                        const x1 = Math.min(preview.sourceSize.width, sx + sw)
                        const y1 = Math.min(preview.sourceSize.height, sy + sw)
                        if (x1 > x0 && y1 > y0) {
                            const d = 116 / sw
                            ctx.drawImage(image, x0, y0, x1 - x0, y1 - y0, (x0 - sx) * d, (y0 - sy) * d,
                                          (x1 - x0) * d, (y1 - y0) * d)
                        }
                    }
                    ctx.restore()
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 58
                color: "transparent"
                border.width: 2
                border.color: editor.tokens.warning
            }
            Rectangle { width: 18; height: 2; color: editor.tokens.warning; anchors.centerIn: parent }
            Rectangle { width: 2; height: 18; color: editor.tokens.warning; anchors.centerIn: parent }
        }
    }
}
