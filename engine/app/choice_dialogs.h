// Installs the application layer's save, clipboard and parameter dialogs
// in the hooks of the layers below: "Choose Save Option" behind File >
// Save (chipviewhooks.choosesave), "Get Data From Clipboard"
// (chipservices.beforeloadclip), "Clustering parameters"
// (chipservices.chooseparameters), "Specify format"
// (genelistservices.choosecopyformat) and "Choose clipboard format" for the
// colouring-scheme strip (setcolschemetoclip).  Called once by the
// composition root at start-up.
#pragma once

void installchoicedialogs();
// Whether the host shows engine dialog windows (it registered them).
bool hostshowsdialogs();
