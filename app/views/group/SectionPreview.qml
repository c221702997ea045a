import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivast

// A section's preview in its layout: a row of cards ("memories"), two columns with a favourite
// label ("pinned"), three columns of squares ("grid"), a row of circles ("people"), or the folder
// pills ("folders").
Item {
    id: preview

    property ClusterController controller
    property string layout
    property var photos: []
    property var folders: []
    property string sectionTitle

    signal photoOpened(int index)
    signal folderOpened(string folderId, string name)

    implicitHeight: loader.item ? loader.item.implicitHeight : 0

    Loader {
        id: loader
        width: preview.width
        sourceComponent: preview.layout === "memories" ? memories : preview.layout === "pinned" ? pinned : preview.layout === "grid" ? grid : preview.layout === "people" ? people : folderPills
    }

    component PhotoTile: Pressable {
        id: tile

        required property int index
        required property var modelData
        property bool fullImage: false
        property real cornerRadius: AppRadius.md

        text: preview.sectionTitle + ", photo " + (tile.index + 1) + " of " + preview.photos.length
        focusRingRadius: tile.cornerRadius
        action: () => preview.photoOpened(tile.index)

        Item {
            anchors.fill: parent
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: tile.width
                    height: tile.height
                    radius: tile.cornerRadius
                }
            }

            CachedImage {
                anchors.fill: parent
                url: tile.fullImage ? tile.modelData.imageUrl : tile.modelData.thumbOrImageUrl
            }
        }
    }

    Component {
        id: memories

        ListView {
            implicitHeight: 240
            orientation: ListView.Horizontal
            spacing: 12
            clip: true
            model: preview.photos
            activeFocusOnTab: false
            delegate: PhotoTile {
                width: 260
                height: 240
                fullImage: true
            }
        }
    }

    Component {
        id: pinned

        Grid {
            id: pinnedGrid
            readonly property real tileWidth: (preview.width - 10) / 2
            columns: 2
            spacing: 10

            Repeater {
                model: preview.photos

                delegate: PhotoTile {
                    id: pin
                    width: pinnedGrid.tileWidth
                    height: pinnedGrid.tileWidth / 1.1

                    Rectangle {
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        anchors.margins: AppSpacing.sm
                        width: favouriteLabel.implicitWidth + AppSpacing.md
                        height: 24
                        radius: 12
                        color: AppTheme.scrim

                        Row {
                            id: favouriteLabel
                            anchors.centerIn: parent
                            spacing: AppSpacing.xs

                            Icon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: "favorite"
                                size: 14
                                color: AppTheme.error
                            }
                            AppText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "Favourite"
                                color: AppTheme.textPrimary
                                font.pixelSize: AppTheme.fontCaption
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: grid

        Grid {
            id: squares
            readonly property real side: (preview.width - 16) / 3
            columns: 3
            spacing: 8

            Repeater {
                model: preview.photos

                delegate: PhotoTile {
                    width: squares.side
                    height: squares.side
                    cornerRadius: AppRadius.sm
                }
            }
        }
    }

    Component {
        id: people

        ListView {
            implicitHeight: 92
            orientation: ListView.Horizontal
            spacing: 12
            clip: true
            model: preview.photos
            activeFocusOnTab: false
            delegate: PhotoTile {
                width: 92
                height: 92
                cornerRadius: 46
            }
        }
    }

    Component {
        id: folderPills

        Grid {
            id: pills
            readonly property real pillWidth: (preview.width - 10) / 2
            columns: 2
            spacing: 10

            Repeater {
                model: preview.folders

                delegate: Pressable {
                    id: pill

                    required property var modelData
                    readonly property string countText: preview.controller.photoCountText(pill.modelData.photoCount)

                    objectName: "folder_" + pill.modelData.folderId
                    width: pills.pillWidth
                    height: pills.pillWidth / 2.8
                    text: pill.modelData.name + ", " + pill.countText
                    focusRingRadius: AppRadius.lg
                    action: () => preview.folderOpened(pill.modelData.folderId, pill.modelData.name)

                    Rectangle {
                        anchors.fill: parent
                        radius: AppRadius.lg
                        color: pill.hovered ? Qt.lighter(AppTheme.surfaceRaised, 1.5) : AppTheme.surfaceRaised
                        border.width: 1
                        border.color: AppTheme.outline

                        Icon {
                            id: folderIcon
                            anchors.left: parent.left
                            anchors.leftMargin: AppSpacing.md
                            anchors.verticalCenter: parent.verticalCenter
                            name: "folder"
                            size: 28
                            color: AppTheme.secondary
                        }
                        Column {
                            anchors.left: folderIcon.right
                            anchors.leftMargin: AppSpacing.md
                            anchors.right: parent.right
                            anchors.rightMargin: AppSpacing.md
                            anchors.verticalCenter: parent.verticalCenter

                            AppText {
                                width: parent.width
                                text: pill.modelData.name
                                color: AppTheme.textPrimary
                                font.pixelSize: AppTheme.fontTitle
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            AppText {
                                text: pill.countText
                                color: AppTheme.textSecondary
                                font.pixelSize: AppTheme.fontBodySmall
                            }
                        }
                    }
                }
            }
        }
    }
}
