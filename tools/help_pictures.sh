#!/bin/sh
# Makes the pictures of the help pages (help/Images) from a build tree.
#
# The windows are drawn headless by the program's own code and written as
# pictures by it: the engine's windows through its device contexts' PNG
# writer (the project explorer, the filter window, the experiment tree
# and its fish-eye view, the profile inspector,
# the main window's three views, the Closest Clusters and Raw Data windows,
# the information and search tabs, the classification comparison, the
# class-marker Master pane and a result tab, the publishing dialogs, the
# colour preferences, the number of clusters), the front end's forms
# through the widget grab of its picture export (the analysis selection,
# the picture size).  The test programs that set each window up do the
# drawing; this script runs them and keeps a small copy (60 %, 128
# colours) of each window's picture; the small dialogs are kept at their
# own size, 128 colours.
#
# Usage: tools/help_pictures.sh [build folder]   (needs ImageMagick's convert)
set -eu
build=$(cd "${1:-build}" && pwd)
images=$(cd "$(dirname "$0")/../help" && pwd)/Images
mkdir -p "$images"
export XDG_CONFIG_HOME=/dev/null/zelmarinth-pictures XDG_DATA_HOME=/dev/null/zelmarinth-pictures

"$build/tests/engine/explorer/engine_explorer_test" \
    --gtest_filter='Filtering.TheWindowAfterAPreview:Explorer.WindowDrawsTheSelectedRowAndDisabledButtons:Browser.OtherExtensionsAreGrey:Wizard.WalksATableIntoADatasetAndRuns' >/dev/null
"$build/tests/engine/tree/engine_tree_test" --gtest_filter='ExpTreeWindow.HeadlessPictureShowsTreeHeatMapAndNames:ExpTreeWindow.FishEyePictureWithNamesAndClasses' >/dev/null
"$build/tests/engine/clusterview/engine_clusterview_test" --gtest_filter='ResultWindowPictures.ThreeModesAndTheSideWindows:PcaWindow.FrameAxesAndCaptionBar:ClusterTabsPng.*:ComparisonView.ThreeColumnsArePaintedWhereTheLayoutPutsThem' >/dev/null
"$build/tests/engine/publish/engine_publish_test" \
    --gtest_filter='PublishDialogPictures.BothDialogsAsTheyOpen:SaveHeatMap.OpensWithItsPreviewAndControls' >/dev/null
"$build/tests/engine/app/engine_app_test" \
    --gtest_filter='ColourPreferencesTest.ResetColorsAndTheHighlightFrame:ColourPreferencesTest.OthersPageEditsTheDisplayPreferences:ParametersDialog.EveryRunAsksThroughTheInstanceService:CopyDialog.TheSchemeBoxKeepsItsStateButIsDisabledWithoutAScheme:ClipDialog.RendersNameDescriptionAndValueColumns:SchemeFormatDialog.ButtonsAnswerZeroOneTwoInBothModes:CurvesTest.TheKeptBandShowsInALaterInspector' >/dev/null
"$build/tests/engine/classmarkerview/engine_classmarkerview_test" \
    --gtest_filter='Display3Draw.DemoDatasetMasterAndResultPictures' >/dev/null
(cd "$build/tests/frontend" && QT_QPA_PLATFORM=offscreen ./frontend_about_forms_test AnalysisSelectionButtonsAndKeys >/dev/null)
(cd "$build/tests/frontend" && QT_QPA_PLATFORM=offscreen ./frontend_image_save_form_test TypedSizesAreClampedAndShownOnce >/dev/null)

# small <picture> <help picture> [the part to keep, WxH+X+Y]
small() {
    if [ $# -gt 2 ]; then
        convert "$1" -crop "$3" +repage -resize 60% -colors 128 -strip "$images/$2"
    else
        convert "$1" -resize 60% -colors 128 -strip "$images/$2"
    fi
    echo "$images/$2"
}
# whole <picture> <help picture> [the part to keep, WxH+X+Y]: a dialog at
# its own size
whole() {
    if [ $# -gt 2 ]; then
        convert "$1" -crop "$3" +repage -colors 128 -strip "$images/$2"
    else
        convert "$1" -colors 128 -strip "$images/$2"
    fi
    echo "$images/$2"
}
small "$build/tests/engine/explorer/filter_dataset_window.png" filter_dataset.png
small "$build/tests/engine/tree/exptree_window.png" experiment_tree.png
small "$build/tests/frontend/form_shots/analysis_selection.png" analysis_selection.png
whole "$build/tests/frontend/form_shots/image_save_sizes.png" image_save.png
small "$build/tests/engine/clusterview/window1_closest.png" closest_clusters.png 700x452+0+0
small "$build/tests/engine/clusterview/window2_raw.png" raw_data.png
small "$build/tests/engine/explorer/import_wizard_block_step.png" import_wizard.png
small "$build/tests/engine/explorer/explorer_organisms.png" explorer_organisms.png
small "$build/tests/engine/explorer/explorer_projects.png" explorer_projects.png
whole "$build/tests/engine/explorer/save_browser.png" save_browser.png 600x300+0+0
whole "$build/tests/engine/publish/save_website.png" save_website.png
whole "$build/tests/engine/publish/generate_3d.png" generate_3d.png
whole "$build/tests/engine/app/colour_preferences_colors.png" preferences_colors.png
whole "$build/tests/engine/app/colour_preferences_others.png" preferences_others.png
whole "$build/tests/engine/app/choose_parameters.png" choose_parameters.png
whole "$build/tests/engine/app/copy_to_clipboard.png" copy_to_clipboard.png
whole "$build/tests/engine/app/before_load_clip.png" before_load_clip.png
whole "$build/tests/engine/app/col_scheme_to_clip_0.png" col_scheme_to_clip.png
whole "$build/tests/engine/clusterview/pca_axis_window.png" pca_axis_window.png
small "$build/tests/engine/publish/heat_map_publisher.png" heat_map_publisher.png
small "$build/tests/engine/clusterview/window0_heat.png" view_heat.png
small "$build/tests/engine/clusterview/window0_2d.png" view_2d.png
small "$build/tests/engine/clusterview/window0_3d.png" view_3d.png
whole "$build/tests/engine/clusterview/window7_general.png" info_general.png
whole "$build/tests/engine/clusterview/window7_advanced.png" info_advanced.png
small "$build/tests/engine/clusterview/window8_find.png" search_find.png
small "$build/tests/engine/clusterview/window8_similarity.png" search_similarity.png
small "$build/tests/engine/clusterview/window4_compare.png" classification_compare.png
small "$build/tests/engine/classmarkerview/cm_master.png" cm_master.png
small "$build/tests/engine/classmarkerview/cm_result.png" cm_result.png
small "$build/tests/engine/tree/fisheye_window.png" fisheye.png 750x550+0+0
small "$build/tests/engine/app/curves_inspector_bands.png" profile_inspector.png
