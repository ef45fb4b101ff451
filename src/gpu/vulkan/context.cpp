#include "gpu/vulkan/context.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "base/log.h"

namespace qeb::gpu::vulkan {
namespace {

constexpr const char* kValidationLayer = "VK_LAYER_KHRONOS_validation";

std::string describe(VkResult result) {
  switch (result) {
    case VK_ERROR_OUT_OF_HOST_MEMORY: return "out of memory";
    case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "out of GPU memory";
    case VK_ERROR_TOO_MANY_OBJECTS: return "too many GPU objects";
    case VK_ERROR_DEVICE_LOST: return "the GPU device was lost";
    case VK_ERROR_SURFACE_LOST_KHR: return "the window's surface was lost";
    case VK_ERROR_INCOMPATIBLE_DRIVER: return "no Vulkan driver is installed";
    case VK_ERROR_LAYER_NOT_PRESENT: return "the Vulkan validation layer is not installed";
    case VK_ERROR_EXTENSION_NOT_PRESENT: return "the driver lacks a required extension";
    default: return fmt::format("Vulkan error {}", static_cast<int>(result));
  }
}

Status require(VkResult result, std::string_view action) {
  if (result != VK_SUCCESS) return fail("{}: {}", action, describe(result));
  return {};
}

template <class Function>
Function instance_function(VkInstance instance, const char* name) {
  return reinterpret_cast<Function>(vkGetInstanceProcAddr(instance, name));
}

VKAPI_ATTR VkBool32 VKAPI_CALL forward_layer_message(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                     VkDebugUtilsMessageTypeFlagsEXT,
                                                     const VkDebugUtilsMessengerCallbackDataEXT* data, void* context) {
  static_cast<Context*>(context)->report(ErrorKind::Validation, data->pMessage);
  return VK_FALSE;
}

AdapterType adapter_type(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return AdapterType::Discrete;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return AdapterType::Integrated;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return AdapterType::Virtual;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return AdapterType::Software;
    default: return AdapterType::Other;
  }
}

// None for an adapter older than Vulkan 1.3.
std::optional<AdapterInfo> describe_adapter(VkPhysicalDevice adapter) {
  VkPhysicalDeviceProperties basic;
  vkGetPhysicalDeviceProperties(adapter, &basic);
  if (basic.apiVersion < VK_API_VERSION_1_3) return std::nullopt;

  VkPhysicalDeviceVulkan13Properties v13{.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_PROPERTIES};
  VkPhysicalDeviceVulkan11Properties v11{.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_PROPERTIES,
                                         .pNext = &v13};
  VkPhysicalDeviceProperties2 extended{.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2, .pNext = &v11};
  vkGetPhysicalDeviceProperties2(adapter, &extended);

  const auto& limits = basic.limits;
  return AdapterInfo{
      .name = basic.deviceName,
      .type = adapter_type(basic.deviceType),
      .limits = {.max_buffer_size = std::min(v13.maxBufferSize, v11.maxMemoryAllocationSize),
                 .max_storage_binding_size = limits.maxStorageBufferRange,
                 .max_texture_dimension =
                     std::min({limits.maxImageDimension2D, limits.maxFramebufferWidth, limits.maxFramebufferHeight}),
                 .max_viewport_dimension = std::min(limits.maxViewportDimensions[0], limits.maxViewportDimensions[1]),
                 .max_point_size = limits.pointSizeRange[1]},
  };
}

std::optional<uint32_t> drawing_queue_family(VkPhysicalDevice adapter, VkSurfaceKHR surface) {
  const auto families = enumerate<VkQueueFamilyProperties>([&](auto* count, VkQueueFamilyProperties* items) {
    vkGetPhysicalDeviceQueueFamilyProperties(adapter, count, items);
  });
  for (uint32_t family = 0; family < families.size(); ++family) {
    VkBool32 presents = surface == VK_NULL_HANDLE;
    if (surface) vkGetPhysicalDeviceSurfaceSupportKHR(adapter, family, surface, &presents);
    if (presents && (families[family].queueFlags & VK_QUEUE_GRAPHICS_BIT)) return family;
  }
  return std::nullopt;
}

std::optional<uint32_t> find_memory_type(VkPhysicalDevice adapter, uint32_t allowed_types,
                                         VkMemoryPropertyFlags flags) {
  VkPhysicalDeviceMemoryProperties memory;
  vkGetPhysicalDeviceMemoryProperties(adapter, &memory);
  for (uint32_t type = 0; type < memory.memoryTypeCount; ++type) {
    if ((allowed_types >> type & 1) && (memory.memoryTypes[type].propertyFlags & flags) == flags) return type;
  }
  return std::nullopt;
}

}  // namespace

Result<std::shared_ptr<Context>> Context::create(DeviceOptions options) {
  auto context = std::make_shared<Context>();
  context->on_error = std::move(options.on_error);
  QEB_TRY(context->create_instance(options));
  if (options.window) {
    context->surface = static_cast<VkSurfaceKHR>(options.window->create(context->instance));
    if (!context->surface) return fail("could not create the window's Vulkan surface");
  }
  QEB_TRY(context->choose_adapter());
  QEB_TRY(context->create_device());
  return context;
}

Context::~Context() {
  if (device) {
    vkDestroyCommandPool(device, command_pool, nullptr);
    vkDestroyDevice(device, nullptr);
  }
  if (surface) vkDestroySurfaceKHR(instance, surface, nullptr);
  if (messenger_) {
    instance_function<PFN_vkDestroyDebugUtilsMessengerEXT>(instance, "vkDestroyDebugUtilsMessengerEXT")(
        instance, messenger_, nullptr);
  }
  if (instance) vkDestroyInstance(instance, nullptr);
}

Status Context::create_instance(const DeviceOptions& options) {
  auto extensions = options.window ? options.window->instance_extensions : std::vector<const char*>{};
  if (options.validation) {
    extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    extensions.push_back(VK_EXT_VALIDATION_FEATURES_EXTENSION_NAME);
  }
  const VkValidationFeatureEnableEXT synchronisation = VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT;
  // The layer would otherwise keep a cache file in the user's home directory.
  const VkValidationFeatureDisableEXT shader_cache = VK_VALIDATION_FEATURE_DISABLE_SHADER_VALIDATION_CACHE_EXT;
  const VkValidationFeaturesEXT checks{.sType = VK_STRUCTURE_TYPE_VALIDATION_FEATURES_EXT,
                                       .enabledValidationFeatureCount = 1,
                                       .pEnabledValidationFeatures = &synchronisation,
                                       .disabledValidationFeatureCount = 1,
                                       .pDisabledValidationFeatures = &shader_cache};
  const VkApplicationInfo application{
      .sType = VK_STRUCTURE_TYPE_APPLICATION_INFO, .pApplicationName = "QEB", .apiVersion = VK_API_VERSION_1_3};
  const VkInstanceCreateInfo info{.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO,
                                  .pNext = options.validation ? &checks : nullptr,
                                  .pApplicationInfo = &application,
                                  .enabledLayerCount = options.validation ? 1u : 0u,
                                  .ppEnabledLayerNames = &kValidationLayer,
                                  .enabledExtensionCount = count_of(extensions),
                                  .ppEnabledExtensionNames = extensions.data()};
  QEB_TRY(require(vkCreateInstance(&info, nullptr, &instance), "starting Vulkan"));
  if (!options.validation) return {};

  set_object_name_ = instance_function<PFN_vkSetDebugUtilsObjectNameEXT>(instance, "vkSetDebugUtilsObjectNameEXT");
  const VkDebugUtilsMessengerCreateInfoEXT messenger{
      .sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT,
      .messageSeverity =
          VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT,
      .messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT,
      .pfnUserCallback = forward_layer_message,
      .pUserData = this};
  const auto create_messenger =
      instance_function<PFN_vkCreateDebugUtilsMessengerEXT>(instance, "vkCreateDebugUtilsMessengerEXT");
  return require(create_messenger(instance, &messenger, nullptr, &messenger_), "listening to the validation layer");
}

Status Context::choose_adapter() {
  const auto candidates = enumerate<VkPhysicalDevice>(
      [&](auto* count, VkPhysicalDevice* items) { vkEnumeratePhysicalDevices(instance, count, items); });
  for (const auto candidate : candidates) {
    const auto info = describe_adapter(candidate);
    const auto family = drawing_queue_family(candidate, surface);
    if (!info || !family || (physical_device && info->type >= adapter.type)) continue;
    physical_device = candidate;
    adapter = *info;
    queue_family_ = *family;
  }
  if (!physical_device) return fail("no GPU adapter supports Vulkan 1.3");
  return {};
}

Status Context::create_device() {
  VkPhysicalDeviceFeatures supported;
  vkGetPhysicalDeviceFeatures(physical_device, &supported);
  const VkPhysicalDeviceFeatures features{.robustBufferAccess = VK_TRUE,
                                          .fullDrawIndexUint32 = supported.fullDrawIndexUint32,
                                          .largePoints = supported.largePoints};
  const VkPhysicalDeviceVulkan13Features features13{.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES,
                                                    .synchronization2 = VK_TRUE,
                                                    .dynamicRendering = VK_TRUE};
  const float priority = 1;
  const VkDeviceQueueCreateInfo queue_info{.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO,
                                           .queueFamilyIndex = queue_family_,
                                           .queueCount = 1,
                                           .pQueuePriorities = &priority};
  const char* const swapchain_extension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
  const VkDeviceCreateInfo info{.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO,
                                .pNext = &features13,
                                .queueCreateInfoCount = 1,
                                .pQueueCreateInfos = &queue_info,
                                .enabledExtensionCount = surface ? 1u : 0u,
                                .ppEnabledExtensionNames = &swapchain_extension,
                                .pEnabledFeatures = &features};
  QEB_TRY(require(vkCreateDevice(physical_device, &info, nullptr, &device), "opening the GPU device"));
  vkGetDeviceQueue(device, queue_family_, 0, &queue);

  const VkCommandPoolCreateInfo pool{.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO,
                                     .flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT,
                                     .queueFamilyIndex = queue_family_};
  return require(vkCreateCommandPool(device, &pool, nullptr, &command_pool), "creating the command pool");
}

void Context::report(ErrorKind kind, std::string message) {
  ++error_count;
  if (kind == ErrorKind::OutOfMemory) ran_out_of_memory = true;
  if (on_error) {
    on_error({kind, std::move(message)});
  } else {
    log::plain("[qeb] GPU error: {}", message);
  }
}

bool Context::succeeded(VkResult result, std::string_view label) {
  if (result == VK_SUCCESS) return true;
  // Every call fails on a lost device: those failures count, but only the first is told.
  if (result == VK_ERROR_DEVICE_LOST && std::exchange(lost_, true)) {
    ++error_count;
    return false;
  }
  const bool memory = result == VK_ERROR_OUT_OF_HOST_MEMORY || result == VK_ERROR_OUT_OF_DEVICE_MEMORY;
  report(memory ? ErrorKind::OutOfMemory : ErrorKind::Internal, fmt::format("{}: {}", label, describe(result)));
  return false;
}

void Context::set_label(VkObjectType type, const void* object, std::string_view label) const {
  if (!set_object_name_) return;
  const std::string name(label);
  const VkDebugUtilsObjectNameInfoEXT info{.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT,
                                           .objectType = type,
                                           .objectHandle = reinterpret_cast<uint64_t>(object),
                                           .pObjectName = name.c_str()};
  set_object_name_(device, &info);
}

VkDeviceMemory Context::allocate(const VkMemoryRequirements& needs, VkMemoryPropertyFlags required,
                                 VkMemoryPropertyFlags preferred, std::string_view label) {
  auto type = find_memory_type(physical_device, needs.memoryTypeBits, required | preferred);
  if (!type) type = find_memory_type(physical_device, needs.memoryTypeBits, required);

  VkDeviceMemory memory = VK_NULL_HANDLE;
  VkResult result = VK_ERROR_OUT_OF_DEVICE_MEMORY;
  if (type && needs.size <= adapter.limits.max_buffer_size) {
    const VkMemoryAllocateInfo info{
        .sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO, .allocationSize = needs.size, .memoryTypeIndex = *type};
    result = vkAllocateMemory(device, &info, nullptr, &memory);
  }
  return succeeded(result, label) ? memory : VK_NULL_HANDLE;
}

}  // namespace qeb::gpu::vulkan
