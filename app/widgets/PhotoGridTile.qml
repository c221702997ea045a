import QtQuick
import Lumivast

// One square photo cell of the paged lists.
//   image: the thumbnail's media path or address.
//   action: what a click, Enter/Space or a screen reader's press runs.
//   status: the photo's processing status: "pending" shows a spinning badge, "failed" a refresh
//           badge (no action of its own), anything else none.
//   transitionTag: "photo_hero_" + the photo's imageUrl; the viewer's page carries the same tag.
//   text: the accessible name ("Photo" unless the owner says more).
// Focusable by Tab; in a GridView make the current tile `focus: GridView.isCurrentItem` and the
// view's arrow keys move between tiles.
Pressable {
    id: root

    property string image
    property string status
    property string transitionTag

    text: qsTr("Photo")
    handlesMouse: false
    focusRingRadius: 4
    Accessible.description: root.status === "pending" ? qsTr("Processing")
                            : root.status === "failed" ? qsTr("Processing failed") : ""

    TapScale {
        anchors.fill: parent
        action: root.activate
        pressedScale: 0.97

        Item {
            width: root.width
            height: root.height

            // Corners are cut into the picture's pixels: a mask layer per tile costs a texture
            // and an offscreen pass each, which a grid of small tiles cannot afford.
            CachedImage {
                objectName: root.transitionTag
                anchors.fill: parent
                url: root.image
                fit: Image.PreserveAspectCrop
                radius: 4
            }

            // Its top corners are rounded too, where the fade is still transparent.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 30
                radius: 4
                gradient: Gradient {
                    GradientStop {
                        position: 0
                        color: "transparent"
                    }
                    GradientStop {
                        position: 1
                        color: AppTheme.scrimLight
                    }
                }
            }

            // Few tiles carry a badge: the rest build none of its glow layers.
            Loader {
                objectName: "statusBadge"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 6
                width: 22
                height: 22
                active: root.status === "pending" || root.status === "failed"
                visible: active

                sourceComponent: Component {
                    PulseGlow {
                        width: 22
                        height: 22
                        color: root.status === "failed" ? AppTheme.error : AppTheme.primary
                        minBlur: 2
                        maxBlur: 8

                        Rectangle {
                            width: 22
                            height: 22
                            radius: 11
                            color: root.status === "failed" ? AppTheme.error : AppTheme.scrimStrong

                            ProgressRing {
                                anchors.centerIn: parent
                                width: 14
                                height: 14
                                visible: root.status === "pending"
                                color: AppTheme.primary
                            }
                            Icon {
                                anchors.centerIn: parent
                                visible: root.status === "failed"
                                name: "refresh"
                                size: 14
                                color: "white"
                            }
                        }
                    }
                }
            }
        }
    }
}
