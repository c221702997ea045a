import QtQuick
import Lumivast

// One chip per bucket: its kind's icon, its name on one line and its photo count (a small
// spinner while its folder is scanned); the active chip is highlighted and new local folders
// carry a remove mark. The new-folder input closes the row. `buckets` is a list of
// {id, kind, name, photoCount, scanning}.
Flow {
    id: row

    property var buckets: []
    property string activeBucketId
    property bool editable: true

    signal chipActivated(string id)
    signal removeRequested(string id)
    signal folderCreated(string name)

    spacing: AppSpacing.sm

    Accessible.role: Accessible.List
    Accessible.name: "Folders"

    Repeater {
        model: row.buckets

        Pressable {
            id: chip

            required property var modelData
            readonly property bool active: chip.modelData.id === row.activeBucketId
            readonly property bool removable: row.editable && chip.modelData.kind === "local"

            objectName: "chip_" + chip.modelData.id
            width: Math.min(260, content.implicitWidth + 2 * AppSpacing.sm + (chip.removable ? 28 : 0))
            height: 36
            text: chip.modelData.name
            checkable: true
            checked: chip.active
            Accessible.role: Accessible.RadioButton
            Accessible.description: chip.modelData.scanning ? "Scanning" : Counts.of(chip.modelData.photoCount, "photo")
            focusRingRadius: AppRadius.pill
            action: () => row.chipActivated(chip.modelData.id)
            Keys.onDeletePressed: {
                if (chip.removable)
                    row.removeRequested(chip.modelData.id);
            }

            Rectangle {
                anchors.fill: parent
                radius: AppRadius.pill
                color: chip.active ? AppTheme.primarySoft : chip.hovered ? AppTheme.surfaceRaised : AppTheme.surface
                border.width: 1
                border.color: chip.active ? AppTheme.primary : AppTheme.outline
            }
            Row {
                id: content
                anchors.left: parent.left
                anchors.leftMargin: AppSpacing.sm
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppSpacing.xs

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: chip.modelData.kind === "allPhotos" ? "photo_library" : chip.modelData.kind === "dbFolder" ? "folder" : "create_new_folder"
                    size: 16
                    color: chip.active ? AppTheme.primary : AppTheme.textSecondary
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 150)
                    text: chip.modelData.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: chip.active ? AppTheme.primary : AppTheme.textPrimary
                    role: AppText.BodySmall
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !chip.modelData.scanning
                    text: chip.modelData.photoCount
                    color: AppTheme.textSecondary
                    role: AppText.Caption
                }
                ProgressRing {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: chip.modelData.scanning
                    running: visible
                    width: 12
                    height: 12
                    Accessible.ignored: true
                }
            }
            Pressable {
                objectName: "removeChip"
                visible: chip.removable
                anchors.right: parent.right
                anchors.rightMargin: AppSpacing.xs
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24
                text: "Remove folder " + chip.modelData.name
                focusRingRadius: 12
                action: () => row.removeRequested(chip.modelData.id)

                Icon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 14
                    color: AppTheme.textSecondary
                }
            }
        }
    }

    NewFolderInlineInput {
        visible: row.editable
        onCreated: name => row.folderCreated(name)
    }
}
