import QtQuick
import QtQuick.Controls
import Lumivast

// Picked photos from the local disk: 4 columns from 560 px wide, else 3. Only the visible tiles
// exist, and each decodes its file off the UI thread at `decodeWidth`. A tile shows a remove
// mark while hovered or focused (Delete removes it too); Enter or a click opens it.
GridView {
    id: grid

    property var paths: []
    property int decodeWidth: 200
    property bool removable: true

    signal removeRequested(string path)
    signal opened(int index)

    readonly property int columns: grid.width >= 560 ? 4 : 3

    cellWidth: Math.floor(grid.width / grid.columns)
    cellHeight: grid.cellWidth
    clip: true
    model: grid.paths
    reuseItems: true
    keyNavigationEnabled: true
    activeFocusOnTab: true
    Accessible.role: Accessible.List
    Accessible.name: "Photos"
    ScrollBar.vertical: ScrollBar {
    }

    delegate: Pressable {
        id: tile

        required property int index
        required property string modelData

        width: grid.cellWidth
        height: grid.cellHeight
        text: Helpers.basename(tile.modelData)
        Accessible.description: (tile.index + 1) + " of " + grid.count
        focusRingGap: -2
        focus: GridView.isCurrentItem
        activeFocusOnTab: false
        action: () => grid.opened(tile.index)
        Keys.onDeletePressed: {
            if (grid.removable)
                grid.removeRequested(tile.modelData);
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: 3
            radius: AppRadius.sm
            color: AppTheme.surfaceRaised
            clip: true

            Image {
                objectName: "localPhoto"
                anchors.fill: parent
                asynchronous: true
                autoTransform: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: grid.decodeWidth
                source: Helpers.localFileUrl(tile.modelData)
            }
        }
        Pressable {
            objectName: "removePhoto"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: AppSpacing.sm
            width: 26
            height: 26
            visible: grid.removable && (tile.hovered || hover.hovered || tile.activeFocus)
            text: "Remove photo"
            focusRingRadius: 13
            activeFocusOnTab: false
            action: () => grid.removeRequested(tile.modelData)

            AppToolTip {
                visible: hover.hovered
                delay: 0
                text: "Remove photo"
            }

            HoverHandler {
                id: hover
            }
            Rectangle {
                anchors.fill: parent
                radius: 13
                color: AppTheme.scrimStrong
            }
            Icon {
                anchors.centerIn: parent
                name: "close"
                size: 14
                color: AppTheme.textPrimary
            }
        }
    }
}
