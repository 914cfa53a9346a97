#include "routes/route_groups.h"

namespace OnlineService {

void AddAllRoutes(Router& router, RouteContext& context) {
    AddTreeRoutes(router, context);
    AddAuthRoutes(router, context);
    AddTransferRoutes(router, context);
    AddConfigRoutes(router, context);
    AddPushRoutes(router, context);
    AddAdminRoutes(router, context);
    AddEventRoutes(router, context);
    AddAdRoutes(router, context);
}

} // namespace OnlineService
