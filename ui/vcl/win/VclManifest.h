// The resource id of the forms layer's comctl32 v6 manifest (win/VclManifest.rc), compiled into
// every module that links the layer; ids 1 and 2 stay free for the module's own manifest.
#pragma once
#define QV_VCL_MANIFEST_ID 81
