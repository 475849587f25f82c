/*
 * Builds filters from XML definitions that name real plug-in libraries, then checks what the host
 * passes on, what it forwards and what it logs. The probe plug-in keeps a record of what it
 * received, which tests read back through GetVar. Libraries are installed before the filter that
 * names them is created. The dynamic type tells the outcome: CFilterDLL when the plug-in loaded,
 * plain CFilter when creation fell back. Log text is compared exactly, so a changed message or an
 * extra line fails a test.
 */
#include <cstring>
#include <fstream>

#include "plugin_fixture.h"
#include "postfx/filter_dll.h"
#include "probe_record.h"

using FilterDllTest = PluginTest;

namespace {

// Definitions name a .dll while the tests install a .so, so every use of this string also goes
// through the name conversion.
const char kProbeFilter[] = "<filter filterclass=\"FilterDll\"><library>probe.dll</library></filter>";

// The cast is unchecked, so the filter must be one running the probe plug-in. Tests check the
// filter's type before they call this.
const TProbeRecord* Record(CFilter* filter) { return static_cast<const TProbeRecord*>(filter->GetVar(kProbeRecordVar)); }

} // namespace

// Gives one complete option, one without a value and one without a name. Each missing half is
// replaced by a fixed text, so "Seed" arrives with "UnnamedOptionValue" and "7" arrives under
// "UnnamedOptionName".
TEST_F(FilterDllTest, OptionsReachThePluginInOrderWithTheirDefaults) {
  InstallPlugin("probe.so");
  auto filter = Filter("<filter filterclass=\"FilterDll\"><library>probe.dll</library>"
                       "<option name=\"Quality\" value=\"High\"/><option name=\"Seed\"/><option value=\"7\"/>"
                       "</filter>");
  // typeid compares the exact class, so the plain fallback filter fails here. It is an ASSERT
  // because Record() means nothing for a filter without the plug-in.
  ASSERT_EQ(typeid(*filter), typeid(CFilterDLL)) << Log();
  const TProbeRecord* record = Record(filter.get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->Version, 2);
  // The host value given to the plug-in is the address of the filter object itself, which is how a
  // callback can be traced to its layer.
  EXPECT_EQ(record->Host, filter.get());
  ASSERT_EQ(record->NumOptions, 3);
  const char* names[] = {"Quality", "Seed", "UnnamedOptionName"};
  const char* values[] = {"High", "UnnamedOptionValue", "7"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(record->OptionNames[i], names[i]) << i;
    EXPECT_STREQ(record->OptionValues[i], values[i]) << i;
  }
  EXPECT_EQ(NewLog(), "");
}

TEST_F(FilterDllTest, OperationsAreForwardedToThePluginInstance) {
  InstallPlugin("probe.so");
  auto filter = Filter(kProbeFilter);
  ASSERT_EQ(typeid(*filter), typeid(CFilterDLL)) << Log();
  EXPECT_STREQ(filter->GetVars()[0].Name, "Level");
  // The probe has one variable, so the end marker sits at index 1, and number 5 below is far past
  // it and yields null.
  EXPECT_EQ(filter->GetVars()[1].Class, VAR_END);
  const float level = 0.75f;
  filter->SetVar(0, &level);
  ASSERT_NE(filter->GetVar(0), nullptr);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(filter->GetVar(0)), 0.75f);
  EXPECT_EQ(filter->GetVar(5), nullptr);
  // Run takes a time step, not an absolute time: two steps of 0.25 add up to 0.5, in the host's
  // filter and in the plug-in's record alike.
  filter->Run(0.25f);
  filter->Run(0.25f);
  EXPECT_FLOAT_EQ(filter->Time, 0.5f);
  EXPECT_FLOAT_EQ(Record(filter.get())->Time, 0.5f);
}

// Two layers with one library: two instances, two host values, and each callback sets its own layer's blend.
TEST_F(FilterDllTest, EachInstanceDrawsWithItsOwnLayerThroughTheCallback) {
  InstallPlugin("probe.so");
  auto added = Filter(kProbeFilter);
  auto blended = Filter(kProbeFilter);
  ASSERT_EQ(typeid(*added), typeid(CFilterDLL)) << Log();
  ASSERT_EQ(typeid(*blended), typeid(CFilterDLL)) << Log();
  EXPECT_NE(Record(added.get()), Record(blended.get()));
  EXPECT_EQ(Record(added.get())->Host, added.get());
  EXPECT_EQ(Record(blended.get())->Host, blended.get());

  // Both filters draw this same layer, so the blend mode is the only difference between the two
  // draws.
  const int32_t layer = MakeLayer(64, 32, [](int, int) { return 0xFF336699u; });
  DrawLayer(added.get(), layer, 0, BLEND_ADD);
  DrawLayer(blended.get(), layer, 0, BLEND_ALPHA);
  // The records are read only after both draws. If the instances shared state, the first record
  // would show the second draw's blend instead of D3DBLEND_ONE.
  EXPECT_EQ(Record(added.get())->DestBlend, static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(Record(blended.get())->DestBlend, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));

  // The layer is 64 x 32, yet the rectangle handed to the plug-in is the full back buffer with
  // texture coordinates from 0 to 1, so the plug-in stretches the layer over the screen.
  const TFilterDrawInfo& info = Record(added.get())->Info;
  EXPECT_EQ(info.Texture, g_Pool->GetTexture(layer)->Texture);
  EXPECT_EQ(info.Left, 0);
  EXPECT_EQ(info.Top, 0);
  EXPECT_EQ(info.Right, kWidth) << "the viewport covers the back buffer";
  EXPECT_EQ(info.Bottom, kHeight);
  EXPECT_EQ(info.U0, 0.0f);
  EXPECT_EQ(info.V1, 1.0f);
  EXPECT_EQ(Record(added.get())->Draws, 1);
}

TEST_F(FilterDllTest, APluginRefusingTheVersionGetsNoFurtherCalls) {
  InstallPlugin("probe_refuses.so");
  // The counters live in the library and are reached through an exported function, because after a
  // refusal there is no plug-in filter left to ask.
  auto probeCalls = PluginSymbol<const TProbeCalls*()>("probe_refuses.so", "ProbeCalls");
  ASSERT_NE(probeCalls, nullptr);
  const TProbeCalls* calls = probeCalls();
  auto filter = Filter("<filter filterclass=\"FilterDll\"><library>probe_refuses.dll</library></filter>");
  EXPECT_EQ(typeid(*filter), typeid(CFilter));
  // Two levels report: the filter class gives the cause, then the factory says that the class
  // could not be loaded.
  EXPECT_EQ(NewLog(), "ERR: CFilterDLL version is not compatible with this one (2)\n"
                   "ERR: Can't load FilterClass FilterDll\n");
  // Init runs once, since its answer is the refusal. Other staying at 0 shows that no clean-up
  // call is made on the refusing plug-in either.
  EXPECT_EQ(calls->Init, 1);
  EXPECT_EQ(calls->Other, 0);
}

// A library is looked for in the show's filters folder first, then in the engine's plug-in folder, by file name.
TEST_F(FilterDllTest, TheShowsOwnLibraryComesBeforeTheEngines) {
  // The upper-case name also checks that case is ignored: the file installed further down is
  // tegula.so.
  const char xml[] = "<filter filterclass=\"FilterDll\"><library>TEGULA.DLL</library></filter>";
  // Created while the show has no library of that name, so the engine's copy is used. Its first
  // variable is "Type", the probe's is "Level", and that tells the two apart.
  auto engines = Filter(xml);
  ASSERT_EQ(typeid(*engines), typeid(CFilterDLL)) << Log();
  EXPECT_STREQ(engines->GetVars()[0].Name, "Type");

  // Installs the probe under the other library's name. The first filter is still alive, so two
  // different libraries with one file name are in use together.
  InstallPlugin("probe.so", "tegula.so");
  auto shows = Filter(xml);
  ASSERT_EQ(typeid(*shows), typeid(CFilterDLL)) << Log();
  EXPECT_STREQ(shows->GetVars()[0].Name, "Level");
  EXPECT_EQ(NewLog(), "");
}

// Every failure logs its line and leaves the layer with the plain filter.
TEST_F(FilterDllTest, PluginFailuresFallBackToThePlainFilter) {
  std::filesystem::create_directories(Root / "filters" / "sub");
  for (const char* plugin : {"probe.so", "probe_fails.so", "no_exports.so", "ff_invert.so", "ff_refuses.so",
                             "ff_fails.so", "ff_no_instance.so"})
    InstallPlugin(plugin, std::string("filters/") + plugin);
  // Files that the refused names would reach.
  InstallPlugin("probe.so", "probe.so");
  InstallPlugin("probe.so", "filters/sub/probe.so");
  // An absolute path to a library that exists, so it can only be turned down for being a path, not
  // for being absent.
  const std::string outside = (Root / "probe.so").string();
  // Log holds the whole text a definition must add. An absent file gives two lines; a refused path
  // gives three, because the refusal comes before the usual load failure and the factory's line.
  struct Case {
    std::string Xml, Log;
  } cases[] = {
      {"<filter filterclass=\"FilterDll\"><library>absent.dll</library></filter>",
       "ERR: CFilterDLL can't load library absent.dll\nERR: Can't load FilterClass FilterDll\n"},
      {"<filter filterclass=\"FilterDll\"/>",
       "ERR: CFilterDLL has no library in filter filter.xml\nERR: Can't load FilterClass FilterDll\n"},
      {"<filter filterclass=\"FilterDll\"><library>no_exports.dll</library></filter>",
       "ERR: CFilterDLL can't find Filter_Init function in plugin no_exports.dll\n"
       "ERR: Can't load FilterClass FilterDll\n"},
      {"<filter filterclass=\"FilterDll\"><library>ff_invert.dll</library></filter>",
       "ERR: CFilterDLL can't find Filter_Init function in plugin ff_invert.dll\n"
       "ERR: Can't load FilterClass FilterDll\n"},
      {"<filter filterclass=\"FilterDll\"><library>probe_fails.dll</library></filter>",
       "ERR: CFilterDLL can't load library probe_fails.dll. Return code = 5\nERR: Can't load FilterClass FilterDll\n"},
      {"<filter filterclass=\"FilterDll\"><library>libm.so.6</library></filter>",
       "ERR: CFilterDLL can't load library libm.so.6\nERR: Can't load FilterClass FilterDll\n"},
      {"<filter filterclass=\"FilterDll\"><library>sub\\probe.dll</library></filter>",
       "ERR: CFilterDLL refuses library sub\\probe.dll: plug-ins are named by file name, not by path\n"
       "ERR: CFilterDLL can't load library sub\\probe.dll\nERR: Can't load FilterClass FilterDll\n"},
      {"<filter filterclass=\"FilterDll\"><library>sub/probe.dll</library></filter>",
       "ERR: CFilterDLL refuses library sub/probe.dll: plug-ins are named by file name, not by path\n"
       "ERR: CFilterDLL can't load library sub/probe.dll\nERR: Can't load FilterClass FilterDll\n"},
      {"<filter filterclass=\"FilterDll\"><library>" + outside + "</library></filter>",
       "ERR: CFilterDLL refuses library " + outside + ": plug-ins are named by file name, not by path\n"
       "ERR: CFilterDLL can't load library " + outside + "\nERR: Can't load FilterClass FilterDll\n"},
      {"<filter filterclass=\"FilterDll\"><library>..</library></filter>",
       "ERR: CFilterDLL refuses library ..: plug-ins are named by file name, not by path\n"
       "ERR: CFilterDLL can't load library ..\nERR: Can't load FilterClass FilterDll\n"},
      {"<filter filterclass=\"FilterFreeframe\"><plugin>absent.dll</plugin></filter>",
       "ERR: CFilterFreeframe can't load library absent.dll\nERR: Can't load FilterClass FilterFreeframe\n"},
      {"<filter filterclass=\"FilterFreeframe\"/>",
       "ERR: CFilterFreeframe has no plugin in filter filter.xml\nERR: Can't load FilterClass FilterFreeframe\n"},
      {"<filter filterclass=\"FilterFreeframe\"><plugin>probe.dll</plugin></filter>",
       "ERR: CFilterFreeframe can't find plugMain function in plugin probe.dll\n"
       "ERR: Can't load FilterClass FilterFreeframe\n"},
      {"<filter filterclass=\"FilterFreeframe\"><plugin>ff_refuses.dll</plugin></filter>",
       "ERR: CFilterFreeframe version is not compatible with plugin ff_refuses.dll\n"
       "ERR: Can't load FilterClass FilterFreeframe\n"},
      {"<filter filterclass=\"FilterFreeframe\"><plugin>ff_fails.dll</plugin></filter>",
       "ERR: CFilterFreeframe can't load plugin ff_fails.dll. Return code = 7\n"
       "ERR: Can't load FilterClass FilterFreeframe\n"},
      {"<filter filterclass=\"FilterFreeframe\"><plugin>ff_no_instance.dll</plugin></filter>",
       "ERR: CFilterFreeframe can't instantiate plugin ff_no_instance.dll\n"
       "ERR: Can't load FilterClass FilterFreeframe\n"},
      {"<filter filterclass=\"FilterFreeframe\"><plugin>ff_invert.dll</plugin><width>0</width></filter>",
       "ERR: CFilterFreeframe can't make a 0x256 frame for plugin ff_invert.dll\n"
       "ERR: Can't load FilterClass FilterFreeframe\n"},
      {"<filter filterclass=\"FilterFreeframe\"><plugin>../probe.dll</plugin></filter>",
       "ERR: CFilterFreeframe refuses library ../probe.dll: plug-ins are named by file name, not by path\n"
       "ERR: CFilterFreeframe can't load library ../probe.dll\nERR: Can't load FilterClass FilterFreeframe\n"},
  };
  std::filesystem::current_path(Root / "filters"); // as while a show loads its filters
  for (const Case& c : cases) {
    // Each case overwrites the same file, and the temporary stream closes it before CreateFilter
    // reads it.
    std::ofstream(Root / "filters" / "filter.xml") << c.Xml;
    // The log keeps growing over the loop, so only the text past this length belongs to the
    // current case.
    const size_t before = Log().size();
    std::unique_ptr<CFilter> filter(CreateFilter("filter.xml"));
    EXPECT_EQ(typeid(*filter), typeid(CFilter)) << c.Xml;
    // The fallback is a usable filter, not a half-built one: it counts as initialised although the
    // requested class failed.
    EXPECT_TRUE(filter->Initialised) << c.Xml;
    EXPECT_EQ(Log().substr(before), c.Log) << c.Xml;
  }
  // Leaves the filters folder, so that what runs after the loop, such as the fixture's teardown,
  // finds the process in Root again.
  std::filesystem::current_path(Root);
}
