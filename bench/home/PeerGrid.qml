import QtQuick

// The peer: the same rows fetched with Qt Quick's own XMLHttpRequest and shown in a plain grid
// of the same geometry, one rectangle and three texts per group.
Rectangle {
    id: peer

    property string endpoint
    property string apiKey
    property string bearer
    property int count: grid.count
    readonly property alias grid: grid

    color: "#080808"

    Component.onCompleted: {
        const request = new XMLHttpRequest();
        request.onreadystatechange = () => {
            if (request.readyState === XMLHttpRequest.DONE && request.status === 200)
                grid.model = JSON.parse(request.responseText);
        };
        request.open("GET", peer.endpoint + "/rest/v1/groups?select=*&order=updated_at.desc.nullslast");
        request.setRequestHeader("apikey", peer.apiKey);
        request.setRequestHeader("Authorization", "Bearer " + peer.bearer);
        request.send();
    }

    GridView {
        id: grid

        readonly property int columns: Math.max(1, Math.ceil(width / 378))

        anchors.fill: parent
        anchors.margins: 24
        cellWidth: width / columns
        cellHeight: (cellWidth - 18) / 0.92 + 18
        clip: true

        delegate: Rectangle {
            required property var modelData

            width: grid.cellWidth - 18
            height: grid.cellHeight - 18
            radius: 16
            color: "#0F0F0F"
            border.color: "#1A1A1A"

            Column {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 6

                Text {
                    text: modelData.name
                    color: "white"
                    font.pixelSize: 16
                }
                Text {
                    text: "Created " + modelData.created_at
                    color: "#6B7280"
                    font.pixelSize: 12
                }
                Text {
                    text: modelData.photo_count + " Photos · " + modelData.member_count + " Members"
                    color: "#9CA3AF"
                    font.pixelSize: 12
                }
            }
        }
    }
}
