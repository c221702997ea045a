import QtQuick
import Lumivast

// One group of the event list: picture, name, photo and member counts. A click, Enter or Space
// opens it.
Pressable {
    id: row

    required property string groupId
    required property string name
    required property var avatarUrl
    required property int photoCount
    required property int memberCount
    required property string photoCountText
    required property string memberCountText

    signal opened

    implicitHeight: 100
    text: row.name + ", " + row.photoCountText + " " + Counts.noun(row.photoCount, "photo") + ", " + row.memberCountText + " "
          + Counts.noun(row.memberCount, "member")
    handlesMouse: false
    focusRingRadius: AppRadius.lg
    action: () => row.opened()

    TapScale {
        anchors.fill: parent
        pressedScale: 0.95
        action: row.activate

        Rectangle {
            width: row.width
            height: row.height
            radius: AppRadius.lg
            color: AppTheme.surfaceRaised
            border.width: 1
            border.color: AppTheme.outline

            Rectangle {
                id: picture
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                width: 80
                height: 80
                radius: AppRadius.md
                clip: true
                color: AppTheme.background

                CachedImage {
                    anchors.fill: parent
                    visible: row.avatarUrl !== undefined
                    url: row.avatarUrl === undefined ? "" : row.avatarUrl
                }
                Image {
                    anchors.centerIn: parent
                    width: 40
                    height: 40
                    visible: row.avatarUrl === undefined
                    source: "qrc:/Lumivast/resources/logo.svg"
                    sourceSize: Qt.size(80, 80)
                    Accessible.ignored: true
                }
            }

            Column {
                anchors.left: picture.right
                anchors.leftMargin: AppSpacing.md
                anchors.right: parent.right
                anchors.rightMargin: AppSpacing.md
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppSpacing.sm

                AppText {
                    width: parent.width
                    text: row.name
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontTitle
                    font.weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    spacing: AppSpacing.lg

                    Row {
                        spacing: AppSpacing.xs

                        Icon {
                            name: "image"
                            size: 16
                            color: AppTheme.textSecondary
                        }
                        AppText {
                            text: row.photoCountText
                            color: AppTheme.textSecondary
                            font.pixelSize: AppTheme.fontBody
                        }
                    }
                    Row {
                        spacing: AppSpacing.xs

                        Icon {
                            name: "people"
                            size: 16
                            color: AppTheme.textSecondary
                        }
                        AppText {
                            text: row.memberCountText
                            color: AppTheme.textSecondary
                            font.pixelSize: AppTheme.fontBody
                        }
                    }
                }
            }
        }
    }
}
