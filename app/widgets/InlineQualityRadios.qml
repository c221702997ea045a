import QtQuick
import Lumivast

// "Quality" and one pill per choosable tier; the owner keeps the tier and sets it from
// `tierSelected`. `choices` is a list of {tier, label, cost}.
Row {
    id: radios

    property var choices: []
    property int currentTier: 0

    signal tierSelected(int tier)

    spacing: AppSpacing.sm

    Accessible.role: Accessible.Grouping
    Accessible.name: "Quality"

    AppText {
        anchors.verticalCenter: parent.verticalCenter
        text: "Quality"
        color: AppTheme.textSecondary
        role: AppText.BodySmall
    }
    Repeater {
        model: radios.choices

        QualityRadioPill {
            required property var modelData
            objectName: "qualityPill_" + modelData.tier
            label: modelData.label
            cost: modelData.cost
            selected: modelData.tier === radios.currentTier
            action: function () {
                radios.tierSelected(modelData.tier);
            }
        }
    }
}
