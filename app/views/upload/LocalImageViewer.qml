import QtQuick
import QtQuick.Controls
import Lumivast

// Picked photos full screen, one page each, starting at the chosen one. The title shows the
// position ("3 / 12"). ←/→ page, Escape, the close button or a fast downward swipe leave; the
// wheel, a pinch or a double click zooms the page.
ModalDialog {
    id: viewer

    property var paths: []
    readonly property int currentIndex: pages.currentIndex

    function show(list, index) {
        viewer.paths = list;
        viewer.open();
        pages.currentIndex = index;
        pages.positionViewAtIndex(index, ListView.Beginning);
    }

    // The title and "×" ride on a bar over the picture, so the dialog draws them itself.
    title: (pages.currentIndex + 1) + " / " + viewer.paths.length
    showHeader: false
    placement: ModalDialog.FullScreen
    entrance: ModalDialog.Fade
    initialFocus: pages

    contentItem: Item {
        ListView {
            id: pages
            objectName: "viewerPages"
            anchors.fill: parent
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            highlightRangeMode: ListView.StrictlyEnforceRange
            highlightMoveDuration: 200
            boundsBehavior: Flickable.StopAtBounds
            model: viewer.paths
            clip: true
            focus: true
            Accessible.role: Accessible.List
            Accessible.name: viewer.title
            Keys.onLeftPressed: pages.decrementCurrentIndex()
            Keys.onRightPressed: pages.incrementCurrentIndex()

            delegate: Flickable {
                id: page

                required property string modelData

                width: pages.width
                height: pages.height
                contentWidth: Math.max(width, picture.width * picture.scale)
                contentHeight: Math.max(height, picture.height * picture.scale)
                interactive: picture.scale > 1
                clip: true

                Image {
                    id: picture
                    anchors.centerIn: parent
                    width: page.width
                    height: page.height
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    autoTransform: true
                    sourceSize.width: Math.ceil(page.width * Screen.devicePixelRatio * 2)
                    source: Helpers.localFileUrl(page.modelData)
                    Accessible.ignored: true

                    Behavior on scale {
                        NumberAnimation {
                            duration: 120
                        }
                    }
                }
                PinchHandler {
                    target: picture
                    minimumScale: 1
                    maximumScale: 4
                }
                WheelHandler {
                    onWheel: event => picture.scale = Math.max(1, Math.min(4, picture.scale * (event.angleDelta.y > 0 ? 1.2 : 1 / 1.2)))
                }
                TapHandler {
                    onDoubleTapped: picture.scale = picture.scale > 1 ? 1 : 2
                }
            }
        }
        DragHandler {
            id: swipe
            target: null
            xAxis.enabled: false
            onActiveChanged: {
                if (!swipe.active && swipe.centroid.velocity.y > 300)
                    viewer.close();
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            height: 64
            color: AppTheme.scrimLight

            AccessibleText {
                id: titleText
                objectName: "viewerTitle"
                anchors.centerIn: parent
                text: viewer.title
                color: AppTheme.textPrimary
                role: AppText.Title
            }
            UploadButton {
                objectName: "viewerClose"
                anchors.right: parent.right
                anchors.rightMargin: AppSpacing.md
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                icon: "close"
                Accessible.name: "Close"
                action: () => viewer.close()
            }
        }
    }
}
