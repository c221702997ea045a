import QtQuick
import QtTest
import Lumivast

Item {
    id: scene
    width: 1000
    height: 700

    Component {
        id: viewComponent

        DesktopUploadQualityView {
            anchors.fill: parent
            focus: true
        }
    }

    Component {
        id: radiosComponent

        InlineQualityRadios {
            choices: [{
                    "tier": 0,
                    "label": "Low",
                    "cost": "1×"
                }, {
                    "tier": 1,
                    "label": "Medium",
                    "cost": "2×"
                }]
        }
    }

    Component {
        id: settingsComponent

        DesktopProfileView {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: backSpy
        signalName: "backRequested"
    }

    TestCase {
        name: "UploadQuality"
        when: windowShown

        function createView(stored) {
            QualityTest.setStoredQuality(stored);
            const view = createTemporaryObject(viewComponent, scene);
            verify(view);
            tryCompare(view.controller, "isLoading", false);
            waitForRendering(view);
            return view;
        }

        function test_showsTheStoredTier_data() {
            return [{
                    "tag": "nothing stored",
                    "stored": "",
                    "selected": 0
                }, {
                    "tag": "medium",
                    "stored": "{\"imageTier\":\"medium\"}",
                    "selected": 1
                }, {
                    "tag": "unknown tier",
                    "stored": "{\"imageTier\":\"ultra\"}",
                    "selected": 0
                },];
        }
        function test_showsTheStoredTier(data) {
            const view = createView(data.stored);
            const low = findChild(view, "qualityCard_0");
            const medium = findChild(view, "qualityCard_1");
            verify(low && medium);
            compare(low.selected, data.selected === 0);
            compare(medium.selected, data.selected === 1);
            compare(low.label, "Low");
            compare(low.description, "Max 2160px");
            compare(low.subtitle, "Saves storage");
            verify(low.isDefault);
            compare(medium.subtitle, "Recommended for most users");
            verify(!medium.isDefault);
            verify(!findChild(view, "uploadQualityLoading").visible);
        }

        function test_clickSavesTheTier() {
            const view = createView("");
            mouseClick(findChild(view, "qualityCard_1"));
            compare(view.controller.imageTier, 1);
            tryVerify(function () {
                    return QualityTest.storedQuality() === "{\"imageTier\":\"medium\"}";
                });
            mouseClick(findChild(view, "qualityCard_0"));
            tryVerify(function () {
                    return QualityTest.storedQuality() === "{\"imageTier\":\"low\"}";
                });
        }

        function test_keyboardReachesAndChoosesEachCard() {
            const view = createView("");
            const back = findChild(view, "uploadQualityBack");
            const low = findChild(view, "qualityCard_0");
            const medium = findChild(view, "qualityCard_1");
            back.forceActiveFocus();
            keyClick(Qt.Key_Tab);
            verify(low.activeFocus);
            keyClick(Qt.Key_Tab);
            verify(medium.activeFocus);
            keyClick(Qt.Key_Space);
            compare(view.controller.imageTier, 1);
            keyClick(Qt.Key_Backtab);
            verify(low.activeFocus);
            keyClick(Qt.Key_Return);
            compare(view.controller.imageTier, 0);
            // Escape and the back button both ask the settings area to go back.
            backSpy.target = view;
            backSpy.clear();
            keyClick(Qt.Key_Escape);
            back.forceActiveFocus();
            keyClick(Qt.Key_Enter);
            compare(backSpy.count, 2);
        }

        function test_screenReaderSeesRadioButtons() {
            const view = createView("{\"imageTier\":\"medium\"}");
            const medium = findChild(view, "qualityCard_1");
            compare(medium.Accessible.role, Accessible.RadioButton);
            compare(medium.Accessible.name, "Medium, Full resolution, Recommended for most users");
            verify(medium.Accessible.checked);
            verify(!findChild(view, "qualityCard_0").Accessible.checked);
            compare(findChild(view, "uploadQualityBack").Accessible.name, "Back");
        }

        function test_inlineRadiosPassTheTier() {
            const radios = createTemporaryObject(radiosComponent, scene);
            let chosen = -1;
            radios.tierSelected.connect(function (tier) {
                    chosen = tier;
                });
            radios.currentTier = 0;
            const medium = findChild(radios, "qualityPill_1");
            compare(medium.Accessible.name, "Medium, 2×");
            verify(findChild(radios, "qualityPill_0").selected);
            mouseClick(medium);
            compare(chosen, 1);
            findChild(radios, "qualityPill_0").forceActiveFocus();
            keyClick(Qt.Key_Space);
            compare(chosen, 0);
        }

        function test_settingsAreaOpensTheUploadQualityPage() {
            const settings = createTemporaryObject(settingsComponent, scene);
            verify(settings);
            const tile = findChild(settings, "uploadQualityTile");
            tryVerify(function () {
                    return tile.visible;
                });
            compare(tile.Accessible.name, "Upload Quality, Configure, Image compression settings");
            tile.forceActiveFocus();
            keyClick(Qt.Key_Return);
            compare(settings.page, "upload-quality");
            const page = findChild(settings, "settingsPage");
            tryVerify(function () {
                    return page.item !== null && page.item.controller !== undefined;
                });
            verify(!tile.visible);
            tryVerify(function () {
                    return page.item.activeFocus;
                });
            keyClick(Qt.Key_Escape);
            compare(settings.page, "");
            tryVerify(function () {
                    return tile.visible;
                });
        }
    }
}
