import QtQuick
import Lumivast

// One section of the group page: its header with the fold button, then, unless folded, the
// selfie prompt, a placeholder, the empty panel or the preview in the section's layout.
Column {
    id: block

    property string section
    property ClusterController controller
    readonly property var meta: block.controller.sectionMeta(block.section)
    readonly property bool isFolders: block.section === "folders"
    readonly property int revision: block.controller ? block.controller.revision : 0
    readonly property bool collapsed: block.revision >= 0 && block.controller.isSectionCollapsed(block.section)
    readonly property bool loading: block.revision >= 0 && block.controller.isSectionLoading(block.section)
    readonly property var photos: block.revision >= 0 ? block.controller.previewFor(block.section) : []
    readonly property var folders: block.controller ? block.controller.folders : []
    readonly property bool empty: block.isFolders ? block.folders.length === 0 : block.photos.length === 0

    objectName: "section_" + block.section
    spacing: AppSpacing.md

    Item {
        width: block.width
        height: 44

        Pressable {
            id: title
            objectName: "sectionTitle_" + block.section
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: titleRow.implicitWidth + AppSpacing.sm
            height: 40
            enabled: !block.isFolders
            activeFocusOnTab: true
            text: block.meta.title
            Accessible.role: block.isFolders ? Accessible.Heading : Accessible.Button
            Accessible.description: block.isFolders ? "" : "Open all photos of this section"
            action: () => block.controller.openSection(block.section)

            Row {
                id: titleRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: AppSpacing.xs

                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: block.meta.title
                    color: AppTheme.textPrimary
                    display: true
                    role: AppText.Headline
                    font.weight: AppTheme.displayWeight
                    font.letterSpacing: 1
                    maximumLineCount: 1
                }
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_right"
                    size: 20
                    color: AppTheme.textSecondary
                }
            }
        }

        Pressable {
            id: fold
            objectName: "collapse_" + block.section
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 36
            text: block.collapsed ? "Expand section" : "Collapse section"
            focusRingRadius: 18
            action: () => block.controller.toggleCollapsed(block.section)

            Rectangle {
                anchors.fill: parent
                radius: 18
                color: fold.hovered ? Qt.lighter(AppTheme.surfaceRaised, 1.6) : AppTheme.surfaceRaised
                border.width: 1
                border.color: AppTheme.outline

                Icon {
                    anchors.centerIn: parent
                    name: "expand_more"
                    size: 22
                    rotation: block.collapsed ? -90 : 0

                    Behavior on rotation  {
                        NumberAnimation {
                            duration: 200
                        }
                    }
                }
            }
        }
    }

    Loader {
        width: block.width
        active: !block.collapsed
        visible: active
        sourceComponent: block.section === "myPhotos" && !block.controller.hasSelfie ? selfiePrompt : block.loading ? placeholder : block.empty ? emptyPanel : previewComponent
    }

    Component {
        id: selfiePrompt

        Column {
            objectName: "selfiePrompt"
            spacing: AppSpacing.md
            padding: AppSpacing.md

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "face"
                size: 48
                color: AppTheme.primary
            }
            AccessibleText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Set up your selfie"
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontTitle
                font.weight: Font.DemiBold
            }
            AccessibleText {
                width: block.width - 2 * AppSpacing.md
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Capture a quick selfie and we will magically surface every photo you appear in across every event."
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontBody
            }
            PrimaryButton {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Take Selfie"
                icon: "photo_camera"
                action: () => block.controller.openSelfieFlow()
            }
        }
    }

    Component {
        id: placeholder

        ShimmerBox {
            height: block.section === "myPhotos" ? 240 : block.section === "deletedPhotos" ? 92 : 160
            radius: AppRadius.md
        }
    }

    Component {
        id: emptyPanel

        EmptyStateWidget {
            icon: block.meta.icon
            title: block.meta.emptyTitle
            message: block.meta.emptyText
        }
    }

    Component {
        id: previewComponent

        SectionPreview {
            controller: block.controller
            layout: block.meta.layout
            photos: block.photos
            folders: block.folders
            sectionTitle: block.meta.title
            onPhotoOpened: index => block.controller.openSection(block.section, index)
            onFolderOpened: (folderId, name) => block.controller.openFolder(folderId, name)
        }
    }
}
